/*
 * Recognises a store's not-found and turns an error into the text a user reads, by visiting the
 * variant with one overload for each alternative.
 */
#include "service/service_error.h"

#include "json/text.h"

namespace service {

bool ServiceError::is_not_found() const {
  const Store* store = get_if<Store>();
  return store != nullptr && store->error.is<store::StoreError::NotFound>();
}

std::string ServiceError::display() const {
  struct Show {
    std::string operator()(const Invalid& e) const { return e.message; }
    std::string operator()(const NullNode& e) const {
      std::string out = "the nodes of ";
      out += context_type::word(e.context_type);
      out += ' ';
      out += e.context_id;
      out += " hold a null entry";
      return out;
    }
    std::string operator()(const Store& e) const { return e.error.display(); }
    std::string operator()(const Io& e) const {
      // A path may hold bytes that are not UTF-8, so it is converted before it joins the text.
      std::string out = gocompat::strings::to_valid_utf8(e.path);
      out += ": ";
      out += e.error.message();
      return out;
    }
  };
  return std::visit(Show{}, value);
}

}  // namespace service
