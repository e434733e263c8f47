/*
 * Asks Single for the user at each call, so a change of user shows in the next call.
 */
#include "content/CurrentUser.h"

#include "app/Single.h"
#include "content/User.h"

namespace zorbe {

std::string currentUserID() {
  auto user = Single::sharedSingle().userInfo();
  return user ? user->userID : std::string();
}

std::string currentUserGradeID() {
  auto user = Single::sharedSingle().userInfo();
  return user ? user->gradeID : std::string();
}

}  // namespace zorbe
