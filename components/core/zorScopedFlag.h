#pragma once
// A flag set for the length of a scope and put back to what it was however the scope is left.
#include <QPointer>

#include <memory>

// The flag's owner may be freed inside the scope (a host frees it from a call-out): an owner that is named, a
// QObject or the life token of a part that is no QObject, is watched, and once it went the flag went with it and
// is left untouched. A flag without an owner is a global or belongs to an object that outlives the scope.
class TScopedFlag {
public:
    explicit TScopedFlag(bool &Flag, bool Value = true);
    // A null Owner: the flag has no owner.
    TScopedFlag(bool &Flag, const QObject *Owner, bool Value = true);
    TScopedFlag(bool &Flag, std::weak_ptr<char> OwnerLife, bool Value = true);
    ~TScopedFlag();
    TScopedFlag(const TScopedFlag &) = delete;
    TScopedFlag &operator=(const TScopedFlag &) = delete;

private:
    bool &FFlag;
    const bool FOld;
    enum class TOwner { None, Object, LifeToken } const FOwnerKind;
    const QPointer<const QObject> FOwner;
    const std::weak_ptr<char> FOwnerLife;
};
