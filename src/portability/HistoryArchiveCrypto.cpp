#include "HistoryArchiveCrypto.h"

#include "core/RegularFile.h"

#include <QFile>
#include <QUuid>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace tulvo::HistoryArchiveCrypto {

namespace {

using Kind = Error::Kind;
using Result = std::expected<void, Error>;

constexpr mode_t kPrivateFileMode = 0600;
constexpr qsizetype kLengthFieldLength = 4;
constexpr QStringView kPrivateFolderPrefix = u"tulvo-archive-";

Error failure(Kind kind, int systemError = 0)
{
    return Error{kind, systemError};
}

// Key material and the password's bytes are wiped as soon as they are no longer needed.
struct WipedBytes {
    QByteArray bytes;
    ~WipedBytes()
    {
        if (!bytes.isEmpty()) OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
    }
};

void putUInt32BE(unsigned char* out, std::uint32_t value)
{
    out[0] = static_cast<unsigned char>(value >> 24);
    out[1] = static_cast<unsigned char>(value >> 16);
    out[2] = static_cast<unsigned char>(value >> 8);
    out[3] = static_cast<unsigned char>(value);
}

std::uint32_t readUInt32BE(const unsigned char* in)
{
    return (std::uint32_t{in[0]} << 24) | (std::uint32_t{in[1]} << 16) | (std::uint32_t{in[2]} << 8) |
           std::uint32_t{in[3]};
}

// A file descriptor we opened for writing. Closing can report a write the kernel could not finish,
// so the close of a successful run is checked; on failure paths it is only closed.
class OutputFile {
public:
    explicit OutputFile(int fd) : m_fd(fd) {}
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile()
    {
        if (m_fd >= 0) ::close(m_fd);
    }

    static std::optional<OutputFile> create(const QString& path)
    {
        const QByteArray encoded = QFile::encodeName(path);
        const int fd =
            ::open(encoded.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kPrivateFileMode);
        if (fd < 0) return std::nullopt;
        return std::optional<OutputFile>(std::in_place, fd);
    }

    Result write(const unsigned char* data, qsizetype length)
    {
        while (length > 0) {
            const ssize_t written = ::write(m_fd, data, static_cast<size_t>(length));
            if (written < 0) {
                if (errno == EINTR) continue;
                return std::unexpected(failure(Kind::writeFailed, errno));
            }
            data += written;
            length -= written;
        }
        return {};
    }

    Result close()
    {
        const int fd = std::exchange(m_fd, -1);
        if (::close(fd) != 0 && errno != EINTR) return std::unexpected(failure(Kind::writeFailed, errno));
        return {};
    }

private:
    int m_fd = -1;
};

// Reads up to `length` bytes, fewer only at the end of the file. Nothing on a read error.
std::optional<qsizetype> readUpTo(int fd, unsigned char* buffer, qsizetype length)
{
    qsizetype filled = 0;
    while (filled < length) {
        const ssize_t got = ::read(fd, buffer + filled, static_cast<size_t>(length - filled));
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) break;
        filled += got;
    }
    return filled;
}

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// Seals `plain` into `box` (nonce, ciphertext, tag); false when the cipher fails.
bool sealChunk(EVP_CIPHER_CTX* context, const QByteArray& key, std::uint32_t index,
               const unsigned char* plain, qsizetype plainLength, unsigned char* box)
{
    std::array<unsigned char, 4> associated{};
    putUInt32BE(associated.data(), index);
    unsigned char* nonce = box;
    unsigned char* cipher = box + nonceLength;
    unsigned char* tag = cipher + plainLength;
    if (RAND_bytes(nonce, static_cast<int>(nonceLength)) != 1) return false;
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.constData());
    int produced = 0;
    if (EVP_EncryptInit_ex(context, nullptr, nullptr, keyBytes, nonce) != 1) return false;
    if (EVP_EncryptUpdate(context, nullptr, &produced, associated.data(),
                          static_cast<int>(associated.size())) != 1)
        return false;
    if (EVP_EncryptUpdate(context, cipher, &produced, plain, static_cast<int>(plainLength)) != 1)
        return false;
    int finalLength = 0;
    if (EVP_EncryptFinal_ex(context, cipher + produced, &finalLength) != 1) return false;
    return EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, static_cast<int>(tagLength), tag) == 1;
}

// Opens `box` into `plain` (which has room for boxLength - boxOverhead bytes).
Result openChunk(EVP_CIPHER_CTX* context, const QByteArray& key, std::uint32_t index, unsigned char* box,
                 qsizetype boxLength, unsigned char* plain)
{
    if (boxLength < boxOverhead) return std::unexpected(failure(Kind::invalidBoxSize));
    std::array<unsigned char, 4> associated{};
    putUInt32BE(associated.data(), index);
    const qsizetype cipherLength = boxLength - boxOverhead;
    const unsigned char* nonce = box;
    const unsigned char* cipher = box + nonceLength;
    unsigned char* tag = box + nonceLength + cipherLength;
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.constData());
    int produced = 0;
    if (EVP_DecryptInit_ex(context, nullptr, nullptr, keyBytes, nonce) != 1 ||
        EVP_DecryptUpdate(context, nullptr, &produced, associated.data(),
                          static_cast<int>(associated.size())) != 1 ||
        EVP_DecryptUpdate(context, plain, &produced, cipher, static_cast<int>(cipherLength)) != 1 ||
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, static_cast<int>(tagLength), tag) != 1)
        return std::unexpected(failure(Kind::malformed));
    int finalLength = 0;
    if (EVP_DecryptFinal_ex(context, plain + produced, &finalLength) != 1)
        return std::unexpected(failure(Kind::authenticationFailed));
    return {};
}

CipherContext makeContext(bool encrypting)
{
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context) return context;
    const int ok = encrypting
                       ? EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr)
                       : EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr);
    if (ok != 1 || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonceLength),
                                       nullptr) != 1)
        context.reset();
    return context;
}

Result sealStream(int in, OutputFile& out, const QByteArray& key, QByteArrayView salt,
                  const std::stop_token& stop)
{
    std::array<unsigned char, headerLength> header{};
    std::copy(magic.begin(), magic.end(), header.begin());
    header[magic.size()] = formatVersion;
    std::copy(salt.begin(), salt.end(), header.begin() + magic.size() + 1);
    putUInt32BE(header.data() + magic.size() + 1 + saltLength, iterationsWritten);
    if (auto written = out.write(header.data(), headerLength); !written) return written;

    const CipherContext context = makeContext(true);
    if (!context) return std::unexpected(failure(Kind::malformed));
    // One read buffer and one record (length field and box) for the whole file.
    std::vector<unsigned char> plain(static_cast<size_t>(chunkLength));
    std::vector<unsigned char> record(static_cast<size_t>(kLengthFieldLength + maxBoxLength));
    for (std::uint32_t index = 0;; ++index) {
        if (stop.stop_requested()) return std::unexpected(failure(Kind::cancelled));
        const auto got = readUpTo(in, plain.data(), chunkLength);
        if (!got) return std::unexpected(failure(Kind::malformed));
        if (*got == 0) return {};
        const qsizetype boxLength = *got + boxOverhead;
        putUInt32BE(record.data(), static_cast<std::uint32_t>(boxLength));
        if (!sealChunk(context.get(), key, index, plain.data(), *got, record.data() + kLengthFieldLength))
            return std::unexpected(failure(Kind::malformed));
        if (auto written = out.write(record.data(), kLengthFieldLength + boxLength); !written) return written;
        if (*got < chunkLength) return {};
    }
}

Result openStream(int in, OutputFile& out, const QByteArray& key, const std::stop_token& stop)
{
    const CipherContext context = makeContext(false);
    if (!context) return std::unexpected(failure(Kind::malformed));
    // One box and its plaintext at a time; the declared length is checked before it is read.
    std::vector<unsigned char> box(static_cast<size_t>(maxBoxLength));
    std::vector<unsigned char> plain(static_cast<size_t>(chunkLength));
    for (std::uint32_t index = 0;; ++index) {
        if (stop.stop_requested()) return std::unexpected(failure(Kind::cancelled));
        std::array<unsigned char, kLengthFieldLength> lengthField{};
        const auto got = readUpTo(in, lengthField.data(), kLengthFieldLength);
        if (!got) return std::unexpected(failure(Kind::malformed));
        if (*got == 0) return {};
        if (*got != kLengthFieldLength) return std::unexpected(failure(Kind::malformed));
        const std::uint32_t declared = readUInt32BE(lengthField.data());
        if (declared > static_cast<std::uint32_t>(maxBoxLength))
            return std::unexpected(failure(Kind::malformed));
        const auto boxLength = static_cast<qsizetype>(declared);
        const auto filled = readUpTo(in, box.data(), boxLength);
        if (!filled || *filled != boxLength) return std::unexpected(failure(Kind::malformed));
        if (auto opened = openChunk(context.get(), key, index, box.data(), boxLength, plain.data()); !opened)
            return opened;
        if (auto written = out.write(plain.data(), boxLength - boxOverhead); !written) return written;
    }
}

// Runs `body` on the opened output and reports the first failure: the body's, else the close's.
template <typename Body> Result withOutput(const QString& destination, Body&& body)
{
    auto out = OutputFile::create(destination);
    if (!out) return std::unexpected(failure(Kind::malformed));
    if (auto done = std::forward<Body>(body)(*out); !done) return done;
    return out->close();
}

} // namespace

QByteArray deriveKey(QByteArrayView password, QByteArrayView salt, std::uint32_t iterations)
{
    // One HMAC round is the least PBKDF2 does; a stored 0 means the same.
    std::uint64_t rounds = iterations == 0 ? 1 : iterations;
    static const char empty = 0;
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_PBKDF2, nullptr);
    if (kdf == nullptr) return {};
    EVP_KDF_CTX* context = EVP_KDF_CTX_new(kdf);
    EVP_KDF_free(kdf);
    if (context == nullptr) return {};
    // The format's own salt length and iteration counts are below the lower bounds of SP 800-132
    // that OpenSSL may otherwise enforce; the format defines them, so those checks are off.
    int pkcs5 = 1;
    char digest[] = SN_sha256;
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_PASSWORD,
                                          const_cast<char*>(password.isEmpty() ? &empty : password.data()),
                                          static_cast<size_t>(password.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT,
                                          const_cast<char*>(salt.isEmpty() ? &empty : salt.data()),
                                          static_cast<size_t>(salt.size())),
        OSSL_PARAM_construct_uint64(OSSL_KDF_PARAM_ITER, &rounds),
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_int(OSSL_KDF_PARAM_PKCS5, &pkcs5),
        OSSL_PARAM_construct_end(),
    };
    QByteArray key(keyLength, Qt::Uninitialized);
    const int ok = EVP_KDF_derive(context, reinterpret_cast<unsigned char*>(key.data()),
                                  static_cast<size_t>(key.size()), params);
    EVP_KDF_CTX_free(context);
    if (ok != 1) {
        OPENSSL_cleanse(key.data(), static_cast<size_t>(key.size()));
        return {};
    }
    return key;
}

std::expected<void, Error> encrypt(const QString& source, const QString& destination, QStringView password,
                                   std::stop_token stop)
{
    std::array<unsigned char, saltLength> salt{};
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
        return std::unexpected(failure(Kind::malformed));
    const QByteArrayView saltView(salt.data(), saltLength);
    WipedBytes key;
    {
        const WipedBytes passwordBytes{password.toUtf8()};
        key.bytes = deriveKey(passwordBytes.bytes, saltView, iterationsWritten);
    }
    if (key.bytes.size() != keyLength) return std::unexpected(failure(Kind::malformed));

    const auto in = RegularFile::open(source);
    if (!in) return std::unexpected(failure(Kind::malformed));
    return withOutput(destination,
                      [&](OutputFile& out) { return sealStream(in->fd(), out, key.bytes, saltView, stop); });
}

std::expected<void, Error> decrypt(const QString& source, const QString& destination, QStringView password,
                                   std::stop_token stop)
{
    const auto in = RegularFile::open(source);
    if (!in) return std::unexpected(failure(Kind::malformed));
    std::array<unsigned char, headerLength> header{};
    const auto got = readUpTo(in->fd(), header.data(), headerLength);
    if (!got || *got != headerLength) return std::unexpected(failure(Kind::malformed));
    if (QByteArrayView(header.data(), magic.size()) != magic)
        return std::unexpected(failure(Kind::malformed));
    // The version byte is not examined: later writers may raise it without changing the layout.
    const QByteArrayView salt(header.data() + magic.size() + 1, saltLength);
    const std::uint32_t iterations = readUInt32BE(header.data() + magic.size() + 1 + saltLength);
    if (iterations > maxIterations) return std::unexpected(failure(Kind::malformed));
    WipedBytes key;
    {
        const WipedBytes passwordBytes{password.toUtf8()};
        key.bytes = deriveKey(passwordBytes.bytes, salt, iterations);
    }
    if (key.bytes.size() != keyLength) return std::unexpected(failure(Kind::malformed));
    if (stop.stop_requested()) return std::unexpected(failure(Kind::cancelled));
    return withOutput(destination,
                      [&](OutputFile& out) { return openStream(in->fd(), out, key.bytes, stop); });
}

bool isEncrypted(const QString& path)
{
    const auto in = RegularFile::open(path);
    if (!in) return false;
    std::array<unsigned char, 8> start{};
    const auto got = readUpTo(in->fd(), start.data(), static_cast<qsizetype>(start.size()));
    return got && *got == magic.size() && QByteArrayView(start.data(), magic.size()) == magic;
}

PlaintextFile::PlaintextFile(PrivateTempDir folder, QString path)
    : m_folder(std::move(folder)), m_path(std::move(path))
{
}

std::expected<PlaintextFile, int> PlaintextFile::create(QStringView fileName)
{
    if (fileName.isEmpty() || fileName.contains(u'/') || fileName == u"." || fileName == u"..")
        return std::unexpected(EINVAL);
    auto folder = PrivateTempDir::create(kPrivateFolderPrefix);
    if (!folder) return std::unexpected(folder.error());
    QString path = folder->path() + u'/' + fileName.toString();
    const QByteArray encoded = QFile::encodeName(path);
    const int fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFileMode);
    if (fd < 0) return std::unexpected(errno);
    ::close(fd);
    return PlaintextFile(std::move(*folder), std::move(path));
}

void PlaintextFile::remove()
{
    m_folder.remove();
    m_path.clear();
}

std::expected<PlaintextFile, Error> decryptToPrivateCopy(const QString& source, QStringView password,
                                                         std::stop_token stop)
{
    const QString name = QStringLiteral("tulvo-decrypt-") +
                         QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                         QStringLiteral(".tulvo");
    auto copy = PlaintextFile::create(name);
    if (!copy) return std::unexpected(failure(Kind::writeFailed, copy.error()));
    if (auto opened = decrypt(source, copy->path(), password, std::move(stop)); !opened)
        return std::unexpected(opened.error());
    return std::move(*copy);
}

} // namespace tulvo::HistoryArchiveCrypto
