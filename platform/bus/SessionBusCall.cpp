// One method call on the session bus over its socket (the D-Bus wire protocol, little as a
// single call with a text argument needs): what a command line asks of a running program, without
// loading a bus library.
#include "platform/bus/Bus.h"
#include "platform/runtime/Program.h"
#include "platform/runtime/RunError.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// Message puts these in the second byte of the header, and TakeMessage reads the same byte back as
// Received::type.
constexpr char MethodCall = 1, MethodReturn = 2, ErrorReply = 3;
// Codes of the header fields, each written as a code followed by a typed value. FieldSignature
// announces the type of the body, so a call with an argument must carry it.
constexpr char FieldPath = 1, FieldInterface = 2, FieldMember = 3, FieldErrorName = 4,
               FieldReplySerial = 5, FieldDestination = 6, FieldSignature = 8;

// Closes the connection on every way out of CallSessionBus, the throws included. It must stay the
// sole holder of the descriptor: a copy would close it a second time.
struct Socket {
    int fd = -1;
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// "%2f" and the like in an address value.
QByteArray Unescaped(const QByteArray& value) { return QByteArray::fromPercentEncoding(value); }

// The first unix socket of the address list that accepts a connection; -1 when none does.
int ConnectToAddress(const QByteArray& addresses)
{
    for (const QByteArray& address : addresses.split(';')) {
        if (!address.startsWith("unix:"))
            continue;
        sockaddr_un sa{};
        sa.sun_family = AF_UNIX;
        socklen_t length = 0;
        for (const QByteArray& pair : address.mid(5).split(',')) {
            const QByteArray key = pair.left(pair.indexOf('='));
            const QByteArray value = Unescaped(pair.mid(pair.indexOf('=') + 1));
            // A value must be shorter than sun_path, which leaves one byte for the NUL: in front
            // of an abstract name, behind a path. Other keys are passed over.
            if ((key != "path" && key != "abstract")
                || value.size() >= qsizetype(sizeof sa.sun_path))
                continue;
            const int offset = key == "abstract" ? 1 : 0;  // an abstract name starts with NUL
            std::memcpy(sa.sun_path + offset, value.constData(), size_t(value.size()));
            // The kernel takes an abstract name by its length, not up to a NUL, so the count must
            // be exact. With sun_path at offset 2, the path "/run/bus" gives 2 + 8 + 1 = 11 and
            // the abstract name "bus" gives 2 + 1 + 3 = 6.
            length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + value.size()
                               + (offset ? 0 : 1));
        }
        if (length == 0)
            continue;
        // Close-on-exec keeps the connection out of programs this process starts meanwhile.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            continue;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&sa), length) == 0)
            return fd;
        ::close(fd);
    }
    return -1;
}

QByteArray SessionBusAddress()
{
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // With XDG_RUNTIME_DIR at /run/user/1000 this gives "unix:path=/run/user/1000/bus". With
    // neither variable set the empty result holds no "unix:" entry, so ConnectToAddress returns
    // -1.
    return runtime.isEmpty() ? QByteArray() : "unix:path=" + runtime + "/bus";
}

// The kernel may take only part of the bytes, so `done` moves on by what each send accepted.
// MSG_NOSIGNAL turns a connection closed by the other side into an error return; the SIGPIPE sent
// otherwise would by default end the process.
bool WriteAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// More bytes into `buffer`; false at the deadline, the end of the stream or an error.
bool ReadMore(int fd, QByteArray& buffer, const QDeadlineTimer& deadline, bool& timedOut)
{
    pollfd p{fd, POLLIN, 0};
    // The remaining time is worked out anew at each call, so many small reads cannot stretch the
    // deadline. The cap keeps the 64-bit value within an int.
    const int ready = ::poll(&p, 1, int(std::min<qint64>(deadline.remainingTime(), 1 << 30)));
    if (ready == 0) {
        timedOut = true;
        return false;
    }
    // An interrupted wait counts as success with nothing added: the callers test their buffer
    // again and come back with less time left.
    if (ready < 0)
        return errno == EINTR;
    char chunk[4096];
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    // The end of the stream leaves `timedOut` unset, by which the callers tell a closed connection
    // from a late answer.
    if (n <= 0)
        return n < 0 && errno == EINTR;
    buffer.append(chunk, n);
    return true;
}

// Builds one little-endian message. Fields and body grow in separate arrays because the header
// states both lengths ahead of them. Padding counted inside fields_ is still right in the whole
// message, as the fields start at byte 16, a multiple of 8.
class Message {
public:
    explicit Message(char type, uint32_t serial) : type_(type), serial_(serial) {}

    void field(char code, char signature, const QByteArray& value)
    {
        // Each field is a struct and starts on a multiple of 8. The member "Hello" takes 4 bytes
        // for code and signature, 4 for the length, 5 for the text and 1 for the NUL, 14 in all,
        // so the next field is preceded by 2 zero bytes.
        align(fields_, 8);
        fields_.append(code);
        fields_.append('\1').append(signature).append('\0');
        // A signature has a one-byte length and needs no padding; strings and object paths have a
        // four-byte length on a multiple of 4.
        if (signature == 'g') {
            fields_.append(char(value.size())).append(value).append('\0');
        } else {
            align(fields_, 4);
            appendString(fields_, value);
        }
    }
    // Adds no padding, which is right for the first argument, since the body begins on a multiple
    // of 8.
    void stringArgument(const QByteArray& text) { appendString(body_, text); }

    QByteArray bytes() const
    {
        QByteArray m;
        // Byte order, message type, no flags (so an answer is expected), protocol version 1.
        m.append('l').append(type_).append('\0').append('\1');
        appendU32(m, uint32_t(body_.size()));
        appendU32(m, serial_);
        // Counts the fields without the padding that follows them. TakeMessage rounds up in the
        // same way to find the body.
        appendU32(m, uint32_t(fields_.size()));
        m.append(fields_);
        align(m, 8);
        return m + body_;
    }

private:
    static void align(QByteArray& b, int to)
    {
        while (b.size() % to)
            b.append('\0');
    }
    static void appendU32(QByteArray& b, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xff));
    }
    static void appendString(QByteArray& b, const QByteArray& s)
    {
        appendU32(b, uint32_t(s.size()));
        b.append(s).append('\0');
    }
    char type_;
    uint32_t serial_;
    QByteArray fields_, body_;
};

// One received message: its type, the serial it answers, its error name, its first string.
struct Received {
    char type = 0;
    uint32_t replySerial = 0;
    QString errorName, text;
};

// A cursor over one message that must start at byte 0 of the array, as alignment is counted from
// there. It keeps a reference, so the array must outlive it unchanged. A failed read clears ok_
// for good and yields zero or an empty value, which lets TakeMessage check once at the end.
class Reader {
public:
    Reader(const QByteArray& b, bool bigEndian) : b_(b), big_(bigEndian) {}
    bool ok() const { return ok_; }
    void align(int to)
    {
        while (pos_ % to)
            ++pos_;
    }
    uint8_t byte()
    {
        if (pos_ + 1 > b_.size())
            return fail(), 0;
        return uint8_t(b_[pos_++]);
    }
    uint32_t u32()
    {
        align(4);
        if (pos_ + 4 > b_.size())
            return fail(), 0;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const uint32_t byteValue = uint8_t(b_[pos_ + i]);
            // The bytes 00 00 01 02 give 258 in big-endian order: the first is shifted by 24, the
            // last by 0.
            v |= byteValue << (8 * (big_ ? 3 - i : i));
        }
        pos_ += 4;
        return v;
    }
    QByteArray string()
    {
        const uint32_t n = u32();
        return chars(n);
    }
    QByteArray signature() { return chars(byte()); }
    qsizetype pos() const { return pos_; }
    void seek(qsizetype p) { pos_ = p; }

private:
    QByteArray chars(uint32_t n)
    {
        // The extra byte is the closing NUL, which the length leaves out. Widening `n` first keeps
        // a huge length from wrapping round and passing the test.
        if (!ok_ || pos_ + qsizetype(n) + 1 > b_.size())
            return fail(), QByteArray();
        const QByteArray s = b_.mid(pos_, n);
        pos_ += n + 1;
        return s;
    }
    void fail() { ok_ = false; }
    const QByteArray& b_;
    bool big_;
    qsizetype pos_ = 0;
    bool ok_ = true;
};

// Takes one whole message off the front of `buffer`; false while it has not all arrived.
bool TakeMessage(QByteArray& buffer, Received& out, bool& malformed)
{
    // The fixed part of the header, which holds both lengths, takes 16 bytes.
    if (buffer.size() < 16)
        return false;
    const bool big = buffer[0] == 'B';
    Reader head(buffer, big);
    head.seek(4);
    const uint32_t bodyLength = head.u32();
    head.u32();  // its own serial
    const uint32_t fieldsLength = head.u32();
    // The body starts at the next multiple of 8: with 50 bytes of fields, (66 + 7) / 8 * 8 = 72.
    const qsizetype headerEnd = ((16 + qsizetype(fieldsLength)) + 7) / 8 * 8;
    const qsizetype total = headerEnd + qsizetype(bodyLength);
    // Tested before the size of the buffer, so that an absurd length ends the call at once instead
    // of having it wait for bytes that never come.
    if (fieldsLength > (1u << 26) || bodyLength > (1u << 27)) {
        malformed = true;
        return false;
    }
    if (buffer.size() < total)
        return false;
    const QByteArray message = buffer.left(total);
    // Removed before it is parsed, so the next message starts at the front. `head` reads from this
    // buffer and is not used after this.
    buffer.remove(0, total);

    Reader r(message, big);
    out = Received{};
    out.type = message[1];
    QByteArray bodySignature;
    r.seek(16);
    while (r.ok() && r.pos() < 16 + qsizetype(fieldsLength)) {
        r.align(8);
        const uint8_t code = r.byte();
        // The value is read even when its code is of no interest, since the next field starts
        // where it ends.
        const QByteArray sig = r.signature();
        if (sig == "u") {
            const uint32_t v = r.u32();
            if (code == FieldReplySerial)
                out.replySerial = v;
        } else if (sig == "s" || sig == "o") {
            const QByteArray v = r.string();
            if (code == FieldErrorName)
                out.errorName = QString::fromUtf8(v);
        } else if (sig == "g") {
            const QByteArray v = r.signature();
            if (code == FieldSignature)
                bodySignature = v;
        } else {
            malformed = true;  // no field the bus sends has another type
            return false;
        }
    }
    // A body that is empty or starts with another type leaves `text` empty.
    if (bodySignature.startsWith('s')) {
        r.seek(headerEnd);
        out.text = QString::fromUtf8(r.string());
    }
    malformed = !r.ok();
    return !malformed;
}

}  // namespace

QString CallSessionBus(const QString& destination, const QString& path, const QString& interface,
                       const QString& member, const QString& argument, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    Socket bus;
    bus.fd = ConnectToAddress(SessionBusAddress());
    if (bus.fd < 0)
        throw RunError(RunErr::DdeNoResponse, destination);

    // EXTERNAL authentication: the kernel vouches for our user id, sent as hex of its digits.
    const QByteArray uid = QByteArray::number(::getuid()).toHex();
    // The bus demands Hello as the first message of a connection. Serials 1 and 2 tell the two
    // answers apart in the loop below.
    Message hello(MethodCall, 1);
    hello.field(FieldPath, 'o', "/org/freedesktop/DBus");
    hello.field(FieldDestination, 's', "org.freedesktop.DBus");
    hello.field(FieldInterface, 's', "org.freedesktop.DBus");
    hello.field(FieldMember, 's', "Hello");
    Message call(MethodCall, 2);
    call.field(FieldPath, 'o', path.toUtf8());
    call.field(FieldDestination, 's', destination.toUtf8());
    call.field(FieldInterface, 's', interface.toUtf8());
    call.field(FieldMember, 's', member.toUtf8());
    call.field(FieldSignature, 'g', "s");
    call.stringArgument(argument.toUtf8());

    QByteArray buffer;
    bool timedOut = false;
    // The protocol wants a single zero byte ahead of the first authentication line.
    if (!WriteAll(bus.fd, QByteArray(1, '\0') + "AUTH EXTERNAL " + uid + "\r\n"))
        throw RunError(RunErr::DdeNoResponse, destination);
    while (!buffer.contains("\r\n"))
        if (!ReadMore(bus.fd, buffer, deadline, timedOut))
            throw RunError(timedOut ? RunErr::DdeTimeout : RunErr::DdeNoResponse, destination);
    if (!buffer.startsWith("OK "))
        throw RunError(RunErr::DdeNoResponse, destination);
    // Nothing is lost here: the bus sends no messages before it has read BEGIN.
    buffer.clear();
    // The call goes out without waiting for Hello's answer; the bus handles the two in the order
    // sent.
    if (!WriteAll(bus.fd, "BEGIN\r\n" + hello.bytes() + call.bytes()))
        throw RunError(RunErr::DdeNoResponse, destination);

    for (;;) {
        Received m;
        bool malformed = false;
        // One read may bring several messages, so the buffer is used up before waiting again.
        while (TakeMessage(buffer, m, malformed)) {
            if (m.replySerial == 1 && m.type == ErrorReply)
                throw RunError(RunErr::DdeNoResponse, destination);
            if (m.replySerial != 2)
                continue;  // the Hello's answer, NameAcquired
            if (m.type == MethodReturn)
                return m.text;
            ThrowBusError(m.errorName, m.text, destination);
        }
        // TakeMessage returns false both for a message still arriving and for a broken one; the
        // flag tells them apart.
        if (malformed)
            throw RunError(RunErr::DdeRefused,
                           destination + QStringLiteral(": a malformed answer"));
        if (!ReadMore(bus.fd, buffer, deadline, timedOut))
            throw RunError(timedOut ? RunErr::DdeTimeout : RunErr::DdeNoResponse, destination);
    }
}

QString SingleInstance::SendCommand(const QString& name, const QString& command)
{
    // As long as a blocking call of the bus library waits.
    constexpr int AnswerWaitMs = 25000;
    // An instance in this process is called directly, on this thread and without the bus, so the
    // time limit does not apply to it.
    const auto local = LocalInstances().constFind(InstanceBusName(name));
    if (local != LocalInstances().constEnd())
        return local.value()(command);
    return CallSessionBus(InstanceBusName(name), QLatin1String(InstancePath),
                          QLatin1String(InstanceInterface), QStringLiteral("Command"), command,
                          AnswerWaitMs);
}

}  // namespace platform
