#pragma once
// PLACEHOLDER: replaced by the full signal family (keep these names).
namespace VRN {
class Signal0 {
public:
    template <typename C, void (C::*M)()>
    void connectMethod(C* receiver) { m_receiver = receiver; m_thunk = [](void* r) { (static_cast<C*>(r)->*M)(); }; }
    void disconnect(void*) { m_receiver = nullptr; m_thunk = nullptr; }
    void emit() { if (m_thunk) m_thunk(m_receiver); }
private:
    void* m_receiver = nullptr;
    void (*m_thunk)(void*) = nullptr;
};
} // namespace VRN
