#pragma once
// Process-wide state that a test changes for its own length and that is put back however the test ends:
// an environment variable, a global variable, or a setting reached through a setter.
#include <QByteArray>

#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>

// Sets (or, with nullopt, unsets) an environment variable until the end of the scope.
class EnvOverride {
public:
    EnvOverride(const char *Name, const std::optional<QByteArray> &Value) : FName(Name)
    {
        if (const char *Old = std::getenv(Name))
            FOld = QByteArray(Old);
        Set(Value);
    }
    ~EnvOverride() { Set(FOld); }
    EnvOverride(const EnvOverride &) = delete;
    EnvOverride &operator=(const EnvOverride &) = delete;

private:
    void Set(const std::optional<QByteArray> &Value)
    {
        if (Value)
            setenv(FName, Value->constData(), 1);
        else
            unsetenv(FName);
    }
    const char *FName;
    std::optional<QByteArray> FOld;
};

// Gives a variable another value until the end of the scope.
template <typename T>
class ScopedValue {
public:
    ScopedValue(T &Variable, T Value) : FVariable(Variable), FOld(std::exchange(Variable, std::move(Value))) {}
    ~ScopedValue() { FVariable = std::move(FOld); }
    ScopedValue(const ScopedValue &) = delete;
    ScopedValue &operator=(const ScopedValue &) = delete;

private:
    T &FVariable;
    T FOld;
};

// A setting behind a setter (QLocale::setDefault, QIcon::setThemeName): Current is what it holds now, Value what
// it holds until the end of the scope.
template <typename T>
class ScopedSetting {
public:
    ScopedSetting(T Current, std::function<void(const T &)> Set, const T &Value)
        : FSet(std::move(Set)), FOld(std::move(Current))
    {
        FSet(Value);
    }
    ~ScopedSetting() { FSet(FOld); }
    ScopedSetting(const ScopedSetting &) = delete;
    ScopedSetting &operator=(const ScopedSetting &) = delete;

private:
    std::function<void(const T &)> FSet;
    T FOld;
};
