#pragma once

#include <string>

namespace zorbe {

// The signed-in pupil as the content records need it; empty texts when nobody is signed in.
std::string currentUserID();
std::string currentUserGradeID();

}  // namespace zorbe
