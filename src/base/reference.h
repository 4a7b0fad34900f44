// Counted references held in a slot: the slot gives back the one it holds
// before it takes another, and holds nothing once released. Works with any
// type that has Release().
#pragma once

template <class Interface>
void ReplaceReference(Interface*& slot, Interface* fresh) {
  if (slot) slot->Release();
  slot = fresh;
}

template <class Interface>
void ReleaseReference(Interface*& slot) {
  ReplaceReference<Interface>(slot, nullptr);
}
