#pragma once

namespace sw {

// Where no session manager set XDG_RUNTIME_DIR (a login over ssh, a service,
// a script), Qt falls back to a folder of its own and warns in English at
// whoever reads the output. The same folder is named before Qt looks, so
// that nothing is said; a folder that is not the user's alone is left to
// Qt, which then says why. Call before the application object is made.
void NameRuntimeDir();

} // namespace sw
