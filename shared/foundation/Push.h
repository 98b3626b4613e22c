#pragma once

namespace Util {

// Restores a variable at the end of a scope: remembers its value (optionally
// setting a new one) and stores the remembered value back when destroyed.
template <class T>
class Push {
public:
    explicit Push(T& variable) : variable(variable), saved(variable) {}
    Push(T& variable, const T& newValue) : variable(variable), saved(variable) { variable = newValue; }
    virtual ~Push() { variable = saved; }

    Push(const Push&) = delete;
    Push& operator=(const Push&) = delete;

private:
    T& variable;
    T saved;
};

}  // namespace Util
