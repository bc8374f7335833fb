#pragma once
// The class library's root of copyable objects: Assign copies another object's content into this one.
#include <QString>

#include <functional>

class QObject;

class TPersistent {
public:
    virtual ~TPersistent() = default;
    // A class that can copy from Source overrides this; the base raises the assign error.
    virtual void Assign(const TPersistent *Source);
    // The bare name of the most derived class (no namespaces), as the assign error names it.
    QString ClassName() const;

protected:
    TPersistent() = default;
    TPersistent(const TPersistent &) = default;
    TPersistent &operator=(const TPersistent &) = default;
    // Raises EConvertError "Cannot assign a <source class> to a <this class>" ("nil" without a source).
    [[noreturn]] void AssignError(const TPersistent *Source) const;
};

// How a control aligns its text horizontally.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// An event without arguments but its sender.
using TNotifyEvent = std::function<void(QObject *Sender)>;
