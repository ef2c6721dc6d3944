// Whether the operating system asks for dark colours (for the theme mode "system").
#pragma once

namespace velto {

bool systemPrefersDark();

}  // namespace velto
