#pragma once
// Member-function callbacks on engine objects: timers, menu items, call-back actions,
// notification observers and controls. A callback is always a (target, selector) pair;
// the helpers below turn a member of a derived class into the base selector type.
namespace plat {

class Ref;
class Node;

using SEL_Schedule = void (Ref::*)(float);           // timers: dt since the previous call
using SEL_Menu = void (Ref::*)(Ref*);                // menu items: the sender
using SEL_CallFunc = void (Ref::*)();                // call-back actions
using SEL_CallFuncN = void (Ref::*)(Node*);          // call-back actions with the target node
using SEL_CallFuncND = void (Ref::*)(Node*, void*);  // ... and a data pointer
using SEL_Notify = void (Ref::*)(Ref*);              // notification observers: the object
using SEL_Control = void (Ref::*)(Ref*, unsigned);   // controls: the sender and the event

template <class T> SEL_Schedule scheduleSel(void (T::*m)(float)) { return static_cast<SEL_Schedule>(m); }
template <class T> SEL_Menu menuSel(void (T::*m)(Ref*)) { return static_cast<SEL_Menu>(m); }
template <class T> SEL_CallFunc callSel(void (T::*m)()) { return static_cast<SEL_CallFunc>(m); }
template <class T> SEL_CallFuncN callNodeSel(void (T::*m)(Node*)) { return static_cast<SEL_CallFuncN>(m); }
template <class T> SEL_CallFuncND callNodeDataSel(void (T::*m)(Node*, void*)) {
    return static_cast<SEL_CallFuncND>(m);
}
template <class T> SEL_Notify notifySel(void (T::*m)(Ref*)) { return static_cast<SEL_Notify>(m); }
template <class T> SEL_Control controlSel(void (T::*m)(Ref*, unsigned)) { return static_cast<SEL_Control>(m); }

}  // namespace plat
