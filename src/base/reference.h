// Counted references held in a slot: the slot gives back the one it holds
// before it takes another, and holds nothing once released. Works with any
// type that has Release().
#pragma once

template <class Interface>
void ReplaceReference(Interface*& slot, Interface* fresh) {
  if (slot) slot->Release();
  slot = fresh;
}

// The slot takes a reference of its own to value, counted before the old one
// goes, so that value may be what the slot already holds.
template <class Interface>
void ShareReference(Interface*& slot, Interface* value) {
  if (value) value->AddRef();
  ReplaceReference(slot, value);
}

template <class Interface>
void ReleaseReference(Interface*& slot) {
  ReplaceReference<Interface>(slot, nullptr);
}
