#pragma once

namespace sw {

// What looking one row up gave: the row, no such row, or no answer from the
// database. A screen says the last two differently: "not there" is the
// operator's to mend, "could not read" the network's.
enum class Lookup { Found, NotFound, Failed };

} // namespace sw
