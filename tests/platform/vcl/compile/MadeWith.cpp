// Compiled by the tests, never linked: a component is made with Create<T>, which joins it to its
// owner; made with a plain new it would never join, so that must not compile. MADE_WITH_NEW
// chooses the plain new.
#include "platform/vcl/Classes.h"

class TPart : public TComponent {
 public:
  using TComponent::TComponent;
};

int main() {
  TComponent* owner = Create<TComponent>(nullptr);
#ifdef MADE_WITH_NEW
  TComponent* part = new TPart(owner);
#else
  TComponent* part = Create<TPart>(owner);
#endif
  const bool joined = owner->ComponentCount() == 1 && owner->Components(0) == part;
  delete owner;
  return joined ? 0 : 1;
}
