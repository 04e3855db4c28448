#pragma once
// Placeholder; the text helpers land here.
