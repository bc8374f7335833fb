/*
 * Exceptions keep their message as a QString and also as UTF-8 bytes, so what() can return a
 * pointer that stays valid as long as the object does. Every subclass only inherits the
 * constructor, except EFOpenError, which can also build its message from a file name and a reason.
 */
#pragma once
// The run-time library's exception family: every failure the library raises derives from Exception.
#include <QString>
#include <exception>

class Exception : public std::exception {
public:
    // FUtf8 is encoded from FMessage after the move; this works because FMessage is declared first
    // and members are initialised in that order.
    explicit Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}
    const QString &Message() const { return FMessage; }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

class EListError : public Exception {
    using Exception::Exception;
};
class EThread : public Exception {
    using Exception::Exception;
};
class EConvertError : public Exception {
    using Exception::Exception;
};
class EInvalidOperation : public Exception {
    using Exception::Exception;
};
class EStreamError : public Exception {
    using Exception::Exception;
};
class EOutOfResources : public Exception {
    using Exception::Exception;
};
class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
    // 'Cannot open file "<FileName>". <Reason>'
    EFOpenError(const QString &FileName, const QString &Reason)
        : EStreamError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, Reason))
    {
    }
};
