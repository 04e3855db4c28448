#pragma once
// A canonical compact JSON text of a description, for inspection and comparison in tests: the
// system itself writes no description out. Members that hold their default (no optional flag,
// empty doc, no deprecation, no attributes, no generic arguments) are left out, so a text names
// exactly what a description carries. Pure; safe from any thread.
//
// Forms: a primitive "i32", "string", ...; {"list":E} (with "length" and "unique" when set);
// {"map":[K,V]}; {"nullable":D}; {"tuple":[...]}; {"record":F,"attrs":{...}} with F "none",
// [field,...] or [[name,field],...]; {"union":[[name,variant],...],"attrs":{...}};
// {"ref":ID,"args":[[name,D],...]}; {"inline":ID,"as":D}; {"marker":"number"|"any"};
// {"param":NAME}. A field is {"type":D,"optional":true,"doc":..,"deprecated":..,"attrs":{..}};
// an attribute value is its text, or true for the true marker.

#include <string>

#include "dto/description.h"

namespace dto::description {

std::string description_text(const TypeDescription& description);
std::string field_text(const FieldDescription& field);
// {"identity":..,"name":..,"module":..,"doc":..,"params":[..],"source":"file:line:col",
//  "definition":D}, "doc", "params", "deprecated" and "definition" left out when empty or absent.
std::string entry_text(const NamedRecordDescription& entry);

}  // namespace dto::description
