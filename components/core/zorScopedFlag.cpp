/*
 * Each constructor saves the flag's value and sets the new one; the destructor puts the saved
 * value back unless the named owner is gone.
 */
#include "zorScopedFlag.h"

TScopedFlag::TScopedFlag(bool &Flag, bool Value) : FFlag(Flag), FOld(Flag), FOwnerKind(TOwner::None) { Flag = Value; }

TScopedFlag::TScopedFlag(bool &Flag, const QObject *Owner, bool Value)
    : FFlag(Flag), FOld(Flag), FOwnerKind(Owner ? TOwner::Object : TOwner::None), FOwner(Owner)
{
    Flag = Value;
}

TScopedFlag::TScopedFlag(bool &Flag, std::weak_ptr<char> OwnerLife, bool Value)
    : FFlag(Flag), FOld(Flag), FOwnerKind(TOwner::LifeToken), FOwnerLife(std::move(OwnerLife))
{
    Flag = Value;
}

TScopedFlag::~TScopedFlag()
{
    // A freed owner took the flag with it, so writing through FFlag would touch freed memory.
    const bool OwnerWent =
        (FOwnerKind == TOwner::Object && !FOwner) || (FOwnerKind == TOwner::LifeToken && FOwnerLife.expired());
    if (!OwnerWent)
        FFlag = FOld;
}
