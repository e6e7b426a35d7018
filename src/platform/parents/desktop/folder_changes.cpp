// Nothing tells the desktop corner that files were copied into the family's folder while it
// runs; it looks at the folder again whenever its letter bar comes back.
#include "platform/parents.h"

bool letters_changed() {
  return false;
}
