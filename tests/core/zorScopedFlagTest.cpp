// A flag set for a scope comes back to what it was, nested scopes included, and is left alone once its owner went
// inside the scope: the flag went with the owner, and writing it would write freed memory.
#include "zorScopedFlag.h"

#include <QObject>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

enum class TOwnerKind { None, Object, LifeToken };

// An owner of each kind, freed at will; the flag lives beside it, so that a write after the owner went shows.
struct TOwner {
    explicit TOwner(TOwnerKind Kind) : Kind(Kind) {}
    std::optional<TScopedFlag> Set(bool &Flag, bool Value)
    {
        switch (Kind) {
        case TOwnerKind::Object:
            return std::make_optional<TScopedFlag>(Flag, Object.get(), Value);
        case TOwnerKind::LifeToken:
            return std::make_optional<TScopedFlag>(Flag, std::weak_ptr<char>(Life), Value);
        default:
            return std::make_optional<TScopedFlag>(Flag, Value);
        }
    }
    void Free()
    {
        Object.reset();
        Life.reset();
    }
    TOwnerKind Kind;
    std::unique_ptr<QObject> Object = std::make_unique<QObject>();
    std::shared_ptr<char> Life = std::make_shared<char>();
};

struct TCase {
    const char *Name;
    TOwnerKind Kind;
    bool IsOwnerFreed;
    bool Before, Value;
    bool After; // the flag after the scope
};

TEST(ScopedFlag, PutsBackWhatItWasUnlessItsOwnerWent)
{
    const TCase Cases[] = {
        {"global", TOwnerKind::None, false, false, true, false},
        {"global, cleared for the scope", TOwnerKind::None, false, true, false, true},
        {"nested: already set", TOwnerKind::None, false, true, true, true},
        {"object lives", TOwnerKind::Object, false, false, true, false},
        {"object freed", TOwnerKind::Object, true, false, true, true},
        {"life token lives", TOwnerKind::LifeToken, false, false, true, false},
        {"life token expired", TOwnerKind::LifeToken, true, false, true, true},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        TOwner Owner(C.Kind);
        bool Flag = C.Before;
        {
            const std::optional<TScopedFlag> Scope = Owner.Set(Flag, C.Value);
            EXPECT_EQ(Flag, C.Value);
            if (C.IsOwnerFreed)
                Owner.Free();
        }
        EXPECT_EQ(Flag, C.After);
    }
}

} // namespace
