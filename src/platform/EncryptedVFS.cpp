// The encrypting VFS. Every encrypted file is a sequence of chunks, each sealed on its own with
// AES-256-GCM under a fresh random 96-bit nonce: [nonce 12][tag 16][ciphertext]. The additional
// data binds the file salt, the chunk number and the geometry, so chunks cannot be moved within a
// file, between files or between layouts. SQLite sees ordinary files: offsets and sizes are
// translated here, so pages carry no reserved bytes and backups between plain and encrypted files
// of any page size just work.
//
// Database files (main, attached, temporary): one chunk per page slot of S bytes, S being the page
// size of the file's first write (it stays the file's slot size even if SQLite later changes its
// page size; odd-sized writes are then read-modify-write). Slot k (k >= 1) sits at k * (S + 28).
// Slot 0 starts with the 16-byte file salt where SQLite keeps its magic "SQLite format 3\0": the
// magic is implied (returned on read, required on write), so slot 0 seals only bytes 16..S-1 and
// is still S + 28 bytes long. S is not stored: it is found by authenticating slot 0 under each
// possible page size. Key: HKDF-SHA256(passphrase, salt).
//
// Journals, statement journals and sort files ("streams"): records there are not
// page-aligned, and SQLite rewrites parts of them in place (the journal header's record count,
// PERSIST journals), so a stream cipher
// keyed by offset would reuse key stream. Instead they use GCM chunks with a fresh nonce per
// write (read-modify-write for partial chunks), one chunk of 4036 bytes to a 4096-byte block
// behind a 32-byte block prefix ("blocks"). No chunk crosses a 4 KiB boundary, so a process
// killed inside a write leaves each chunk wholly old or wholly new, never torn: the byte-level
// outcomes SQLite already copes with on a plain file. The last chunk may be short; the file's
// length gives its length. A rollback journal keeps its own random salt and a key check in
// block 0's prefix. Earlier builds packed four chunks of 988 bytes to a block (the "stream"
// layout); their journals are told apart by the key check, which is derived for each layout
// under its own name (so an earlier build refuses a journal of blocks rather than misread it),
// and are read and continued in their own layout until emptied.
//
// WAL files ("frames"): one unit per record SQLite writes there, so that appending never
// touches a unit already on disk. Unit 0 is the 32-byte WAL header at offset 0; unit k >= 1 is
// frame k, its 24-byte frame header and one page of P bytes (P from the WAL header), at
// 60 + (k - 1) * (24 + P + 28). SQLite writes a frame's header and page separately: the header
// waits in memory for its page and the two are sealed together. A torn append leaves a unit
// that fails its tag and reads as zeros, which SQLite's own checksums reject; units written
// before stay whole. A WAL is keyed from its database's salt: several connections append to one
// WAL and a truncated WAL loses anything it kept at its start, so a salt of its own could go
// stale under another connection. Earlier builds wrote WAL files as streams (their block prefix
// is zeros, where a unit starts with a random nonce); such a log is read and appended to as it
// is, until SQLite starts it afresh, when it becomes a log of frames.
//
// Temporary files get a random key that lives only in memory.
//
// A wrong key or a tampered header page reads as zeros, for which SQLite itself reports
// SQLITE_NOTADB ("file is not a database"); any other database page that fails its tag gives
// SQLITE_NOTADB from the read; a journal or WAL under a wrong key gives SQLITE_NOTADB before
// SQLite can act on it (roll back garbage, or discard a WAL it takes for empty).

#include "platform/EncryptedVFS.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include <pthread.h>
#include <unistd.h>

namespace {

using i64 = sqlite3_int64;

constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
constexpr int kChunkHead = kNonceSize + kTagSize;
constexpr int kSaltSize = 16;
constexpr int kKeySize = 32;
constexpr int kCheckSize = 16;
constexpr int kMinPage = 512;
constexpr int kMaxPage = 65536;
constexpr int kStreamBlock = 4096;
constexpr int kStreamPrefix = 32;
constexpr int kStreamChunksPerBlock = 4;
constexpr int kStreamChunkPhysical = (kStreamBlock - kStreamPrefix) / kStreamChunksPerBlock;
constexpr int kStreamChunk = kStreamChunkPhysical - kChunkHead;
static_assert(kStreamPrefix + kStreamChunksPerBlock * kStreamChunkPhysical == kStreamBlock);
constexpr int kBlockChunk = kStreamBlock - kStreamPrefix - kChunkHead;
// A journal's key check under each layout's key: the check is what tells the two apart.
constexpr const char* kStreamKeyInfo = "tarnwick journal key";
constexpr const char* kBlockKeyInfo = "tarnwick journal block key";
static_assert(kSaltSize + kCheckSize <= kStreamPrefix);
constexpr int kWalHeader = 32;
// What a journal's appends or a database's pages may wait in memory: two of the unix VFS's
// largest writes, so a run goes out in as few calls as a longer wait would make.
constexpr size_t kHeldBytes = 256 * 1024;
constexpr int kWalFrameHeader = 24;

const unsigned char kMagic[kSaltSize] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                         'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

constexpr int kTempTypes = SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL |
                           SQLITE_OPEN_TRANSIENT_DB;
constexpr int kDatabaseTypes = SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TRANSIENT_DB;
constexpr int kAtomicCaps = SQLITE_IOCAP_ATOMIC | SQLITE_IOCAP_ATOMIC512 | SQLITE_IOCAP_ATOMIC1K |
                            SQLITE_IOCAP_ATOMIC2K | SQLITE_IOCAP_ATOMIC4K | SQLITE_IOCAP_ATOMIC8K |
                            SQLITE_IOCAP_ATOMIC16K | SQLITE_IOCAP_ATOMIC32K | SQLITE_IOCAP_ATOMIC64K |
                            SQLITE_IOCAP_BATCH_ATOMIC;

bool ValidPageSize(i64 size) { return size >= kMinPage && size <= kMaxPage && (size & (size - 1)) == 0; }

sqlite3_vfs gVfs;
sqlite3_vfs* gBase = nullptr;
EVP_CIPHER* gGcm = nullptr;
EVP_KDF* gHkdf = nullptr;
std::once_flag gRegisterOnce;

std::atomic<void (*)(const char*)> gDamageListener{nullptr};

std::mutex gKeysMutex;
std::map<std::string, std::string> gKeys;

// Bumped in the child after fork(), so nonces drawn before it are never used by both processes.
std::atomic<unsigned> gForkGeneration{0};
void AfterForkInChild() { gForkGeneration.fetch_add(1, std::memory_order_relaxed); }

void Cleanse(std::string& text)
{
    if (!text.empty())
        OPENSSL_cleanse(text.data(), text.size());
}

bool Hkdf(const std::string& secret, const unsigned char* salt, const char* info, unsigned char* out,
          size_t length)
{
    EVP_KDF_CTX* context = EVP_KDF_CTX_new(gHkdf);
    if (!context)
        return false;
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, const_cast<char*>("SHA256"), 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<char*>(secret.data()), secret.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<unsigned char*>(salt), kSaltSize),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char*>(info), std::strlen(info)),
        OSSL_PARAM_construct_end()};
    const bool ok = EVP_KDF_derive(context, out, length, params) == 1;
    EVP_KDF_CTX_free(context);
    return ok;
}

// One GCM context per open file: the key schedule is set once, each chunk only sets a nonce.
class Gcm {
public:
    Gcm() : mContext(EVP_CIPHER_CTX_new()) {}
    ~Gcm() { EVP_CIPHER_CTX_free(mContext); }
    Gcm(const Gcm&) = delete;
    Gcm& operator=(const Gcm&) = delete;

    bool Valid() const { return mContext != nullptr; }
    bool SetKey(const unsigned char* key)
    {
        return EVP_CipherInit_ex2(mContext, gGcm, key, nullptr, 1, nullptr) == 1;
    }

    // Writes [nonce][tag][ciphertext] to out.
    bool Seal(const unsigned char* nonce, const unsigned char* aad, int aadLength, const unsigned char* in,
              int length, unsigned char* out)
    {
        int produced = 0;
        std::memcpy(out, nonce, kNonceSize);
        if (EVP_CipherInit_ex2(mContext, nullptr, nullptr, nonce, 1, nullptr) != 1
            || EVP_CipherUpdate(mContext, nullptr, &produced, aad, aadLength) != 1
            || (length > 0 && EVP_CipherUpdate(mContext, out + kChunkHead, &produced, in, length) != 1))
            return false;
        unsigned char tail[16];
        return EVP_CipherFinal_ex(mContext, tail, &produced) == 1
            && EVP_CIPHER_CTX_ctrl(mContext, EVP_CTRL_AEAD_GET_TAG, kTagSize, out + kNonceSize) == 1;
    }

    // Reads [nonce][tag][ciphertext]; out holds the plaintext only when this returns true.
    bool Open(const unsigned char* aad, int aadLength, const unsigned char* in, int length, unsigned char* out)
    {
        int produced = 0;
        if (EVP_CipherInit_ex2(mContext, nullptr, nullptr, in, 0, nullptr) != 1
            || EVP_CipherUpdate(mContext, nullptr, &produced, aad, aadLength) != 1
            || (length > 0 && EVP_CipherUpdate(mContext, out, &produced, in + kChunkHead, length) != 1)
            || EVP_CIPHER_CTX_ctrl(mContext, EVP_CTRL_AEAD_SET_TAG, kTagSize,
                                   const_cast<unsigned char*>(in + kNonceSize)) != 1)
            return false;
        unsigned char tail[16];
        return EVP_CipherFinal_ex(mContext, tail, &produced) == 1;
    }

private:
    EVP_CIPHER_CTX* mContext;
};

// Random 96-bit nonces, drawn from the generator in batches: one call per write would cost a
// system call of its own (the generator checks for fork() each time).
class Nonces {
public:
    bool Take(unsigned char* out, i64 count)
    {
        for (i64 i = 0; i < count; ++i) {
            const unsigned generation = gForkGeneration.load(std::memory_order_relaxed);
            if (mUsed == kBatch || mGeneration != generation) {
                if (RAND_bytes(mPool, sizeof mPool) != 1)
                    return false;
                mUsed = 0;
                mGeneration = generation;
            }
            std::memcpy(out + i * kNonceSize, mPool + mUsed++ * kNonceSize, kNonceSize);
        }
        return true;
    }

private:
    static constexpr int kBatch = 64;
    unsigned char mPool[kBatch * kNonceSize];
    int mUsed = kBatch;
    unsigned mGeneration = 0;
};

// Frames: a WAL sealed unit by unit along SQLite's frames. Blocks: a journal or temporary file
// sealed one chunk per 4 KiB block. Stream: either of them as earlier builds wrote it, in
// chunks of 988 bytes, four to a block (a WAL of an older build is one too).
enum class Layout : unsigned char { Pages, Stream, Frames, Blocks };
// Passphrase: a registered key with the salt in the file. Database: a WAL keyed from its
// database file's salt. Ephemeral: a random in-memory key for temporary files.
enum class Keying : unsigned char { Passphrase, Database, Ephemeral };
// Unknown also stands for "cannot be read with this key"; it is probed again on the next call.
enum class Status : unsigned char { Unknown, Empty, Ready };

struct FileState {
    sqlite3_file* real = nullptr;
    Layout layout = Layout::Pages;
    Keying keying = Keying::Ephemeral;
    Status status = Status::Unknown;
    bool foreign = false;   // opened without a key, yet not a plain database: never readable
    bool revalidate = false;
    bool keyed = false;
    int lockLevel = SQLITE_LOCK_NONE;
    std::string secret;
    std::string path;   // a keyed database's canonical path, for the damage listener
    FileState* database = nullptr;
    unsigned char salt[kSaltSize] = {};
    unsigned char check[kCheckSize] = {};
    int slot = 0;         // S, page layout only
    // WAL only: its page size, from its header; whether the layout is settled (a stream is
    // looked at again on each call, as another connection may start the log afresh as frames);
    // and the logical end of the log as this handle last knew it, or -1.
    int walPage = 0;
    bool layoutSettled = false;
    i64 walEnd = -1;
    i64 lastFrame = -1;   // the unit this handle last appended whole, or -1
    // Bytes written by SQLite that wait in memory, from the start of unit `pendingUnit`: in a WAL
    // the header of a frame whose page is still to come; in a stream that holds its tail (a
    // rollback journal of a database of ours, a temporary file) the unfinished last chunk of
    // its appends, so each chunk is sealed and written once, whole. They go out before any
    // other call on the file, and a journal's before any write, sync or truncation of its
    // database, a WAL's before its database's shared index changes: on disk the journal or log
    // is always ahead of what would make SQLite act on it, as it is with a plain file.
    i64 pendingUnit = -1;
    std::vector<unsigned char> pending;
    bool holdsTail = false;
    FileState* journal = nullptr;       // database: its open rollback journal
    FileState* journalOwner = nullptr;  // rollback journal: its database
    FileState* wal = nullptr;           // database: its open WAL (whose `database` is this)
    int sqlitePage = 0;   // SQLite's page size as last seen in the header
    Gcm gcm;
    Nonces nonceSupply;
    std::vector<unsigned char> physical, plain, nonces;
    // A journal or temporary file has one writer at a time, through one handle, which may
    // therefore remember the file's length and the plaintext of its last chunk instead of
    // asking the disk before each append. A WAL has several writers over time and always asks.
    i64 knownSize = -1;   // physical
    // Database: the last slot is known to be whole. Only writes smaller than a slot (SQLite's
    // pages smaller than the slots, where no whole-slot write happens) can make it short.
    bool wholeTail = false;
    i64 tailChunk = -1;
    std::vector<unsigned char> tail;
    // The plaintext of the chunk a read last opened in part: SQLite reads a journal back record
    // by record in three small reads (page number, page, checksum), which share chunks.
    i64 readChunk = -1;
    std::vector<unsigned char> readPlain;
    // Database: slots read ahead in one call while SQLite reads them in order (a table scan),
    // kept sealed and opened one by one as SQLite asks for them. Only while this handle holds
    // at least a shared lock on a database without a WAL: no connection can write the file
    // then. In WAL mode checkpoints write it under readers, so nothing is read ahead there.
    i64 aheadFirst = 0;
    i64 aheadCount = 0;
    i64 lastSlotRead = -1;
    int inOrder = 0;   // reads so far, each of the slot after the one before
    std::vector<unsigned char> ahead;
    // Database: the plaintext of a whole chunk 0 and the nonce and tag it is sealed under.
    // SQLite reads the header at the start of every transaction to learn whether another
    // connection wrote; while the seal on disk is the one remembered, so is the plaintext, and
    // the header costs one small read instead of a whole page read and opened.
    bool headKnown = false;
    bool headStaged = false;
    unsigned char headSeal[kChunkHead] = {};
    std::vector<unsigned char> head;
    // Database: whole slots SQLite wrote under its exclusive lock once their journal was synced,
    // held to go out in a few large writes instead of one per page. SQLite syncs the file
    // before it ends such a transaction (it does wherever it syncs the journal), and every call
    // but another such write sends them out first: a read, a size, a cut, a sync, an unlock,
    // the close, and any call on the journal but an append (SQLite ends a transaction by
    // cutting, deleting or zeroing the journal). The journal goes out before them.
    bool journalSynced = false;
    std::vector<i64> heldSlots;   // in the order written
    std::vector<unsigned char> heldPages;
    std::vector<size_t> heldOrder;

    ~FileState()
    {
        Cleanse(secret);
        OPENSSL_cleanse(check, sizeof check);
    }

    const sqlite3_io_methods* io() const { return real->pMethods; }

    // Logical bytes in front of chunk 0 that are not stored: the implied magic.
    int Header() const { return layout == Layout::Pages && keying == Keying::Passphrase ? kSaltSize : 0; }
    // WAL units: unit 0 is SQLite's WAL header, unit k >= 1 is frame k (its header and page).
    i64 FrameSize() const { return kWalFrameHeader + walPage; }
    bool Streamed() const { return layout == Layout::Stream || layout == Layout::Blocks; }
    int ChunksPerBlock() const { return layout == Layout::Blocks ? 1 : kStreamChunksPerBlock; }
    int StreamChunk() const { return layout == Layout::Blocks ? kBlockChunk : kStreamChunk; }
    int StreamChunkPhysical() const { return StreamChunk() + kChunkHead; }
    i64 Position(i64 chunk) const
    {
        if (Streamed())
            return chunk / ChunksPerBlock() * kStreamBlock + kStreamPrefix
                + chunk % ChunksPerBlock() * StreamChunkPhysical();
        if (layout == Layout::Frames)
            return chunk == 0 ? 0 : kWalHeader + kChunkHead + (chunk - 1) * (FrameSize() + kChunkHead);
        return chunk == 0 ? Header() : chunk * (slot + kChunkHead);
    }
    i64 Start(i64 chunk) const
    {
        if (Streamed())
            return chunk * StreamChunk();
        if (layout == Layout::Frames)
            return chunk == 0 ? 0 : kWalHeader + (chunk - 1) * FrameSize();
        return chunk == 0 ? Header() : chunk * slot;
    }
    int Full(i64 chunk) const
    {
        if (Streamed())
            return StreamChunk();
        if (layout == Layout::Frames)
            return chunk == 0 ? kWalHeader : static_cast<int>(FrameSize());
        return chunk == 0 ? slot - Header() : slot;
    }
    i64 ChunkOf(i64 offset) const
    {
        if (layout == Layout::Frames)
            return offset < kWalHeader ? 0 : 1 + (offset - kWalHeader) / FrameSize();
        return offset / (Streamed() ? StreamChunk() : slot);
    }
    // Bytes written ahead of chunk 0 whenever chunk 0 is written.
    int PhysicalPrefix() const { return Streamed() ? kStreamPrefix : Header(); }

    i64 LogicalSize(i64 physicalSize) const
    {
        if (Streamed()) {
            const i64 blocks = physicalSize / kStreamBlock;
            i64 rest = physicalSize % kStreamBlock - kStreamPrefix;
            i64 size = blocks * ChunksPerBlock() * StreamChunk();
            if (rest <= 0)
                return size;
            size += rest / StreamChunkPhysical() * StreamChunk();
            return size + std::max<i64>(0, rest % StreamChunkPhysical() - kChunkHead);
        }
        if (layout == Layout::Frames) {
            const i64 afterHeader = physicalSize - kWalHeader - kChunkHead;
            if (afterHeader <= 0)
                return std::max<i64>(0, physicalSize - kChunkHead);
            const i64 unit = FrameSize() + kChunkHead;
            return kWalHeader + afterHeader / unit * FrameSize() + std::max<i64>(0, afterHeader % unit - kChunkHead);
        }
        if (physicalSize <= Header() + kChunkHead)
            return 0;
        const i64 last = (physicalSize - 1) / (slot + kChunkHead);
        const i64 ciphertext = physicalSize - Position(last) - kChunkHead;
        if (ciphertext <= 0)
            return last == 0 ? 0 : Start(last);
        return Start(last) + std::min<i64>(ciphertext, Full(last));
    }

    int MakeAad(i64 chunk, unsigned char* aad) const
    {
        std::memcpy(aad, salt, kSaltSize);
        for (int i = 0; i < 8; ++i)
            aad[kSaltSize + i] = static_cast<unsigned char>(static_cast<uint64_t>(chunk) >> (56 - 8 * i));
        // A WAL's header unit is opened before its page size is known.
        const uint32_t geometry = Streamed() ? StreamChunk()
            : layout == Layout::Frames       ? (chunk == 0 ? 0 : static_cast<uint32_t>(walPage))
                                             : static_cast<uint32_t>(slot);
        for (int i = 0; i < 4; ++i)
            aad[kSaltSize + 8 + i] = static_cast<unsigned char>(geometry >> (24 - 8 * i));
        aad[kSaltSize + 12] = layout == Layout::Stream ? (keying == Keying::Database ? 'W' : 'J')
            : layout == Layout::Blocks                 ? 'B'
            : layout == Layout::Frames                 ? 'F'
                                                       : 'P';
        return kSaltSize + 13;
    }
    // Bytes 8-11 of SQLite's WAL header hold the log's page size.
    void NoteWalPage(const unsigned char* header, i64 available)
    {
        if (available < 12)
            return;
        const i64 value = static_cast<i64>(header[8]) << 24 | header[9] << 16 | header[10] << 8 | header[11];
        if (ValidPageSize(value))
            walPage = static_cast<int>(value);
    }
    // A chunk 0 being sealed is remembered only once it is on disk (see HeadWritten).
    bool SealChunk(i64 chunk, const unsigned char* nonce, const unsigned char* in, int length, unsigned char* out)
    {
        unsigned char aad[32];
        const bool ok = gcm.Seal(nonce, aad, MakeAad(chunk, aad), in, length, out);
        if (layout == Layout::Frames) {
            if (chunk == 0 && ok)
                NoteWalPage(in, length);
            return ok;
        }
        if (chunk == 0) {
            RememberHead(ok, out, in, length);
            headStaged = headKnown;
            headKnown = false;
        }
        return ok;
    }
    // After a write: a chunk 0 sealed for it is now what the file holds.
    void HeadWritten(int rc)
    {
        headKnown = headKnown || (rc == SQLITE_OK && headStaged);
        headStaged = false;
    }
    bool OpenChunk(i64 chunk, const unsigned char* in, int length, unsigned char* out)
    {
        unsigned char aad[32];
        if (gcm.Open(aad, MakeAad(chunk, aad), in, length, out)) {
            if (layout == Layout::Frames && chunk == 0)
                NoteWalPage(out, length);
            if (layout == Layout::Pages && chunk == 0) {
                NotePageSize(out + (16 - Header()), length + Header());
                RememberHead(true, in, out, length);
            }
            return true;
        }
        std::memset(out, 0, length);
        return false;
    }
    void RememberHead(bool ok, const unsigned char* sealed, const unsigned char* plaintext, int length)
    {
        headStaged = false;
        headKnown = ok && layout == Layout::Pages && keying == Keying::Passphrase && length == Full(0);
        if (!headKnown)
            return;
        std::memcpy(headSeal, sealed, kChunkHead);
        head.assign(plaintext, plaintext + length);
    }
    // Answers a read within chunk 0 from the remembered plaintext when the file still starts
    // with this file's salt and the remembered seal. Also settles a pending revalidation.
    bool ReadRememberedHead(unsigned char* out, int amount, i64 offset)
    {
        if (!headKnown || status != Status::Ready || offset + amount > slot)
            return false;
        unsigned char start[kSaltSize + kChunkHead];
        i64 got = 0;
        if (RealRead(start, sizeof start, 0, &got) != SQLITE_OK || got != static_cast<i64>(sizeof start)
            || std::memcmp(start, salt, kSaltSize) != 0 || std::memcmp(start + kSaltSize, headSeal, kChunkHead) != 0)
            return false;
        revalidate = false;
        const int header = Header();
        if (offset < header)
            std::memcpy(out, kMagic + offset, std::min<i64>(amount, header - offset));
        const i64 from = std::max<i64>(offset, header);
        if (offset + amount > from)
            std::memcpy(out + (from - offset), head.data() + (from - header), offset + amount - from);
        return true;
    }
    // Bytes 16-17 of the database header hold SQLite's page size (1 means 65536).
    void NotePageSize(const unsigned char* field, i64 available)
    {
        if (available < 18)
            return;
        const int value = field[0] << 8 | field[1];
        sqlitePage = value == 1 ? kMaxPage : value;
    }

    int RealSize(i64* size) { return io()->xFileSize(real, size); }
    bool Remembers() const { return Streamed() && keying != Keying::Database; }
    void Forget()
    {
        knownSize = -1;
        tailChunk = -1;
        readChunk = -1;
    }
    int PhysicalSize(i64* size)
    {
        if (knownSize >= 0) {
            *size = knownSize;
            return SQLITE_OK;
        }
        const int rc = RealSize(size);
        if (rc == SQLITE_OK && Remembers())
            knownSize = *size;
        return rc;
    }
    int RealRead(unsigned char* out, i64 length, i64 offset, i64* got)
    {
        const int rc = io()->xRead(real, out, static_cast<int>(length), offset);
        *got = length;
        if (rc == SQLITE_IOERR_SHORT_READ) {
            i64 size = 0;
            if (const int sizeRc = RealSize(&size); sizeRc != SQLITE_OK)
                return sizeRc;
            *got = std::clamp<i64>(size - offset, 0, length);
            return SQLITE_OK;
        }
        return rc;
    }

    // A page of a keyed database that fails its check once the file is open.
    int Damaged() const
    {
        if (auto* listener = gDamageListener.load(); listener && !path.empty())
            listener(path.c_str());
        return SQLITE_NOTADB;
    }
    void DropAhead()
    {
        aheadCount = 0;
        lastSlotRead = -1;
        inOrder = 0;
    }
    bool MayHoldPages() const
    {
        return layout == Layout::Pages && keying == Keying::Passphrase && !wal && journal && journalSynced
            && lockLevel >= SQLITE_LOCK_EXCLUSIVE;
    }
    bool ReadAhead(unsigned char* out, int amount, i64 offset);
    Status Ensure();
    void SettleWalLayout();
    Status ProbePages();
    Status ProbeStream();
    bool Begin(int amount, i64 offset);
    void MarkEmpty();
};

Status FileState::Ensure()
{
    switch (keying) {
    case Keying::Ephemeral:
        return status;
    case Keying::Database: {
        if (!database || database->Ensure() != Status::Ready)
            return Status::Unknown;
        if (!keyed || std::memcmp(salt, database->salt, kSaltSize) != 0) {
            unsigned char key[kKeySize];
            std::memcpy(salt, database->salt, kSaltSize);
            keyed = Hkdf(database->secret, salt, "tarnwick wal key", key, sizeof key) && gcm.SetKey(key);
            OPENSSL_cleanse(key, sizeof key);
            if (!keyed)
                return Status::Unknown;
        }
        if (!layoutSettled)
            SettleWalLayout();
        if (layout == Layout::Frames && walPage == 0) {
            // Learn the page size from the header unit, once another connection has written it.
            unsigned char unit[kChunkHead + kWalHeader], header[kWalHeader];
            i64 got = 0;
            if (RealRead(unit, sizeof unit, 0, &got) == SQLITE_OK && got == static_cast<i64>(sizeof unit))
                OpenChunk(0, unit, kWalHeader, header);
        }
        return status = Status::Ready;
    }
    case Keying::Passphrase:
        if (foreign)
            return Status::Unknown;
        break;
    }
    if (revalidate && status != Status::Unknown) {
        // Another connection may have emptied and recreated the file since this one last held a lock.
        revalidate = false;
        unsigned char onDisk[kSaltSize];
        i64 got = 0;
        if (status == Status::Empty || RealRead(onDisk, kSaltSize, 0, &got) != SQLITE_OK || got != kSaltSize
            || std::memcmp(onDisk, salt, kSaltSize) != 0)
            status = Status::Unknown;
    }
    if (status == Status::Unknown) {
        wholeTail = false;
        status = layout == Layout::Pages ? ProbePages() : ProbeStream();
    }
    return status;
}

// A log of an older build starts with its zeroed block prefix, a log of frames with the random
// nonce of its header unit; an empty log is written as frames.
void FileState::SettleWalLayout()
{
    i64 size = 0;
    if (RealSize(&size) != SQLITE_OK)
        return;
    unsigned char start[kSaltSize] = {};
    i64 got = 0;
    const bool older = size >= kSaltSize && RealRead(start, kSaltSize, 0, &got) == SQLITE_OK && got == kSaltSize
        && std::all_of(start, start + kSaltSize, [](unsigned char byte) { return byte == 0; });
    const Layout settled = older ? Layout::Stream : Layout::Frames;
    if (settled != layout) {
        pendingUnit = -1;
        pending.clear();
        walEnd = -1;
        lastFrame = -1;
        layout = settled;
    }
    layoutSettled = !older;
}

Status FileState::ProbePages()
{
    headKnown = false;
    i64 size = 0;
    if (RealSize(&size) != SQLITE_OK)
        return Status::Unknown;
    if (size <= kSaltSize + kChunkHead)
        return Status::Empty;
    i64 got = 0;
    if (RealRead(salt, kSaltSize, 0, &got) != SQLITE_OK || got != kSaltSize)
        return Status::Unknown;
    unsigned char key[kKeySize];
    keyed = Hkdf(secret, salt, "tarnwick page key", key, sizeof key) && gcm.SetKey(key);
    OPENSSL_cleanse(key, sizeof key);
    if (!keyed)
        return Status::Unknown;

    // Sizes whose slots tile the file exactly come first; the usual 4096 leads within each group.
    std::vector<int> candidates;
    for (int pass = 0; pass < 2; ++pass)
        for (int s : {4096, 1024, 8192, 2048, 16384, 512, 32768, 65536})
            if ((size % (s + kChunkHead) == 0) == (pass == 0))
                candidates.push_back(s);
    // A writer may be rewriting slot 0 while this unlocked look happens, so a failure is retried
    // briefly; slot 1 stands in for a slot 0 torn by a crash (the hot journal will restore it).
    for (int attempt = 0; attempt < 3; ++attempt) {
        for (int chunk = 0; chunk < 2; ++chunk) {
            for (int s : candidates) {
                slot = s;
                const i64 position = Position(chunk);
                const i64 length = std::min<i64>(size - position, kChunkHead + Full(chunk));
                if (length <= kChunkHead)
                    continue;
                physical.resize(length);
                plain.resize(Full(chunk));
                if (RealRead(physical.data(), length, position, &got) != SQLITE_OK || got != length)
                    continue;
                if (OpenChunk(chunk, physical.data(), static_cast<int>(length - kChunkHead), plain.data()))
                    return Status::Ready;
            }
        }
        if (attempt < 2)
            usleep(1000);
    }
    slot = 0;
    return Status::Unknown;
}

Status FileState::ProbeStream()
{
    i64 size = 0;
    if (RealSize(&size) != SQLITE_OK)
        return Status::Unknown;
    if (LogicalSize(size) == 0)
        return Status::Empty;
    unsigned char prefix[kStreamPrefix];
    i64 got = 0;
    if (RealRead(prefix, kStreamPrefix, 0, &got) != SQLITE_OK || got != kStreamPrefix)
        return Status::Unknown;
    std::memcpy(salt, prefix, kSaltSize);
    tailChunk = readChunk = -1;
    // The key check also tells the layout: a journal of an earlier build (a hot one left by a
    // crash, or a persistent one) is read and continued in its own.
    keyed = false;
    for (const Layout candidate : {Layout::Blocks, Layout::Stream}) {
        unsigned char derived[kKeySize + kCheckSize];
        keyed = Hkdf(secret, salt, candidate == Layout::Blocks ? kBlockKeyInfo : kStreamKeyInfo, derived,
                     sizeof derived)
            && CRYPTO_memcmp(derived + kKeySize, prefix + kSaltSize, kCheckSize) == 0 && gcm.SetKey(derived);
        if (keyed) {
            std::memcpy(check, derived + kKeySize, kCheckSize);
            layout = candidate;
        }
        OPENSSL_cleanse(derived, sizeof derived);
        if (keyed)
            return Status::Ready;
    }
    return Status::Unknown;
}

// First write to an empty file: a new salt and key, and for databases the slot size.
bool FileState::Begin(int amount, i64 offset)
{
    headKnown = false;
    if (layout == Layout::Pages)
        slot = ValidPageSize(amount) && offset % amount == 0 ? amount : 4096;
    if (keying == Keying::Passphrase) {
        if (RAND_bytes(salt, kSaltSize) != 1)
            return false;
        unsigned char derived[kKeySize + kCheckSize];
        const bool stream = Streamed();
        if (stream) {
            layout = Layout::Blocks;
            tailChunk = readChunk = -1;
        }
        keyed = Hkdf(secret, salt, stream ? kBlockKeyInfo : "tarnwick page key", derived,
                     stream ? sizeof derived : kKeySize)
            && gcm.SetKey(derived);
        if (stream)
            std::memcpy(check, derived + kKeySize, kCheckSize);
        OPENSSL_cleanse(derived, sizeof derived);
        if (!keyed)
            return false;
    }
    status = Status::Ready;
    return true;
}

void FileState::MarkEmpty()
{
    headKnown = false;
    if (keying == Keying::Passphrase || layout == Layout::Pages)
        status = Status::Empty;
}

// Answers a read of one whole slot from the slots read ahead, reading the next ones first when
// SQLite has been reading slot after slot. False leaves the read to the ordinary path, which
// also reports a slot that fails its check.
bool FileState::ReadAhead(unsigned char* out, int amount, i64 offset)
{
    constexpr i64 kAheadBytes = 64 * 1024;
    const i64 unit = slot + kChunkHead;
    const i64 fit = kAheadBytes / unit;
    if (layout != Layout::Pages || keying != Keying::Passphrase || wal || lockLevel < SQLITE_LOCK_SHARED
        || amount != slot || offset % slot != 0 || offset == 0 || fit < 2)
        return false;
    const i64 k = offset / slot;
    inOrder = k == lastSlotRead + 1 ? inOrder + 1 : 0;
    lastSlotRead = k;
    if ((k < aheadFirst || k >= aheadFirst + aheadCount) && inOrder >= 2) {
        ahead.resize(fit * unit);
        i64 got = 0;
        aheadCount = 0;
        if (RealRead(ahead.data(), fit * unit, Position(k), &got) == SQLITE_OK) {
            aheadFirst = k;
            aheadCount = got / unit;
        }
    }
    if (k < aheadFirst || k >= aheadFirst + aheadCount)
        return false;
    if (OpenChunk(k, ahead.data() + (k - aheadFirst) * unit, slot, out))
        return true;
    aheadCount = 0;
    return false;
}

struct EncFile {
    sqlite3_file base;
    FileState* state;
};

constexpr int kEncFileSize = (sizeof(EncFile) + 7) & ~7;

FileState& StateOf(sqlite3_file* file) { return *reinterpret_cast<EncFile*>(file)->state; }
sqlite3_file* RealOf(sqlite3_file* file)
{
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kEncFileSize);
}

// Decrypts the chunks under [offset, offset + amount), which lies at or after Header().
struct ReadOutcome {
    bool shortRead = false;
    bool firstChunkFailed = false;
    bool otherChunkFailed = false;
};

int ReadChunks(FileState& f, unsigned char* out, int amount, i64 offset, ReadOutcome& outcome)
{
    const i64 first = f.ChunkOf(offset), last = f.ChunkOf(offset + amount - 1);
    const i64 begin = f.Position(first);
    const i64 length = f.Position(last) + kChunkHead + f.Full(last) - begin;
    f.physical.resize(length);
    i64 got = 0;
    if (const int rc = f.RealRead(f.physical.data(), length, begin, &got); rc != SQLITE_OK)
        return rc;
    for (i64 chunk = first; chunk <= last; ++chunk) {
        const i64 start = f.Start(chunk);
        const int full = f.Full(chunk);
        const i64 low = std::max(offset, start), high = std::min(offset + amount, start + full);
        unsigned char* target = out + (low - offset);
        const i64 at = f.Position(chunk) - begin;
        const int stored = static_cast<int>(std::clamp<i64>(got - at - kChunkHead, 0, full));
        if (stored == 0) {
            std::memset(target, 0, high - low);
            outcome.shortRead = true;
            continue;
        }
        const unsigned char* source = f.physical.data() + at;
        bool ok;
        if (low == start && high == start + stored) {
            ok = f.OpenChunk(chunk, source, stored, target);
        } else {
            f.plain.resize(full);
            if (chunk == f.readChunk && stored == static_cast<int>(f.readPlain.size())) {
                std::memcpy(f.plain.data(), f.readPlain.data(), stored);
                ok = true;
            } else {
                ok = f.OpenChunk(chunk, source, stored, f.plain.data());
                if (ok && f.Remembers()) {
                    f.readChunk = chunk;
                    f.readPlain.assign(f.plain.data(), f.plain.data() + stored);
                }
            }
            const i64 available = std::min(high, start + stored);
            if (available > low)
                std::memcpy(target, f.plain.data() + (low - start), available - low);
            if (high > available) {
                std::memset(target + std::max<i64>(0, available - low), 0, high - std::max(low, available));
                outcome.shortRead = true;
            }
        }
        if (!ok) {
            std::memset(target, 0, high - low);
            (chunk == 0 ? outcome.firstChunkFailed : outcome.otherChunkFailed) = true;
        }
    }
    return SQLITE_OK;
}

int FlushPending(FileState& f);
int FlushHeldPages(FileState& f);
int FlushOwnersPages(FileState& f);

int EncRead(sqlite3_file* file, void* buffer, int amount, i64 offset)
{
    FileState& f = StateOf(file);
    auto* out = static_cast<unsigned char*>(buffer);
    if (amount <= 0)
        return SQLITE_OK;
    if (const int rc = FlushHeldPages(f); rc != SQLITE_OK)
        return rc;
    if (f.ReadRememberedHead(out, amount, offset))
        return SQLITE_OK;
    if (const int rc = FlushOwnersPages(f); rc != SQLITE_OK)
        return rc;
    if (const int rc = FlushPending(f); rc != SQLITE_OK)
        return rc;
    const Status status = f.Ensure();
    if (status == Status::Unknown) {
        std::memset(out, 0, amount);
        // A zeroed header makes SQLite itself answer "file is not a database"; anything further
        // in, or any journal, is refused outright so SQLite never acts on what it cannot read.
        return f.layout == Layout::Pages && offset < 100 ? SQLITE_OK : SQLITE_NOTADB;
    }
    if (status == Status::Empty) {
        std::memset(out, 0, amount);
        return SQLITE_IOERR_SHORT_READ;
    }
    if (f.ReadAhead(out, amount, offset))
        return SQLITE_OK;
    const int header = f.Header();
    for (int attempt = 0;; ++attempt) {
        ReadOutcome outcome;
        if (offset < header)
            std::memcpy(out, kMagic + offset, std::min<i64>(amount, header - offset));
        if (offset + amount > header) {
            const i64 skip = std::max<i64>(0, header - offset);
            const int rc = ReadChunks(f, out + skip, static_cast<int>(amount - skip), offset + skip, outcome);
            if (rc != SQLITE_OK)
                return rc;
        }
        if (f.layout == Layout::Pages) {
            if (outcome.otherChunkFailed) {
                std::memset(out, 0, amount);
                return f.Damaged();
            }
            if (outcome.firstChunkFailed)
                std::memset(out, 0, std::min<i64>(amount, f.slot - offset));
        } else if ((outcome.firstChunkFailed || outcome.otherChunkFailed) && attempt < 3) {
            // The writer of a shared WAL may be rewriting the chunk that holds the end of the
            // last committed frame; its other bytes are unchanged, so a second look succeeds.
            usleep(200);
            continue;
        }
        // A stream chunk that stays unreadable reads as zeros, which SQLite's own journal and
        // WAL checksums reject like any torn write.
        return outcome.shortRead ? SQLITE_IOERR_SHORT_READ : SQLITE_OK;
    }
}

// Writes sealed chunks from `begin` in calls of at most 128 KiB: the unix VFS keeps only the low
// 17 bits of a length. Each call ends where a block or slot does, so a process killed between
// two calls leaves every chunk of a journal or database whole.
int WriteSealed(FileState& f, const unsigned char* data, i64 length, i64 begin)
{
    constexpr i64 kMaxCall = 0x1ffff;
    const i64 unit = f.Streamed()             ? kStreamBlock
        : f.layout == Layout::Frames          ? f.FrameSize() + kChunkHead
                                              : f.slot + kChunkHead;
    const i64 piece = std::max<i64>(unit, kMaxCall - kMaxCall % unit);
    for (i64 done = 0; done < length;) {
        const i64 size = std::min(piece, length - done);
        if (const int rc = f.io()->xWrite(f.real, data + done, static_cast<int>(size), begin + done); rc != SQLITE_OK)
            return rc;
        done += size;
    }
    return SQLITE_OK;
}

// Seals whole slots straight from SQLite's buffer: the common page write.
int WriteWholeSlots(FileState& f, const unsigned char* data, int amount, i64 offset)
{
    const i64 first = offset / f.slot, count = amount / f.slot;
    const i64 begin = first == 0 ? 0 : f.Position(first);
    const i64 end = f.Position(first + count - 1) + kChunkHead + f.Full(first + count - 1);
    f.physical.resize(end - begin);
    f.nonces.resize(count * kNonceSize);
    if (!f.nonceSupply.Take(f.nonces.data(), count))
        return SQLITE_IOERR_WRITE;
    if (first == 0)
        std::memcpy(f.physical.data(), f.salt, f.Header());
    for (i64 i = 0; i < count; ++i) {
        const i64 chunk = first + i;
        const i64 from = f.Start(chunk) - offset;
        if (!f.SealChunk(chunk, f.nonces.data() + i * kNonceSize, data + from, f.Full(chunk),
                         f.physical.data() + (f.Position(chunk) - begin)))
            return SQLITE_IOERR_WRITE;
    }
    if (first == 0)
        f.NotePageSize(data + 16, amount);
    const int rc = f.io()->xWrite(f.real, f.physical.data(), static_cast<int>(end - begin), begin);
    f.HeadWritten(rc);
    return rc;
}

// Reads the current plaintext of one chunk for a read-modify-write.
int ReadOldChunk(FileState& f, i64 chunk, int stored, unsigned char* out, bool* ok)
{
    std::vector<unsigned char> sealed(kChunkHead + stored);
    i64 got = 0;
    if (const int rc = f.RealRead(sealed.data(), sealed.size(), f.Position(chunk), &got); rc != SQLITE_OK)
        return rc;
    *ok = got == static_cast<i64>(sealed.size()) && f.OpenChunk(chunk, sealed.data(), stored, out);
    if (!*ok)
        std::memset(out, 0, stored);
    return SQLITE_OK;
}

// Any write: partial chunks are read, merged and sealed again; a write beyond the end fills the
// gap with zeros so that every chunk but the last is whole.
int WriteChunks(FileState& f, const unsigned char* data, int amount, i64 offset)
{
    f.readChunk = -1;
    i64 physicalSize = 0;
    if (const int rc = f.PhysicalSize(&physicalSize); rc != SQLITE_OK)
        return rc;
    const i64 size = f.LogicalSize(physicalSize);
    const i64 end = offset + amount;
    const i64 newSize = std::max(size, end);
    const i64 begin = std::max<i64>(std::min(offset, size), f.Header());
    const i64 first = f.ChunkOf(begin), last = f.ChunkOf(end - 1);
    const i64 lastExisting = size > f.Header() ? f.ChunkOf(size - 1) : -1;
    const int lastLength = static_cast<int>(std::min<i64>(f.Full(last), newSize - f.Start(last)));
    const i64 physicalBegin = first == 0 ? 0 : f.Position(first);
    const i64 physicalEnd = f.Position(last) + kChunkHead + lastLength;
    f.physical.assign(physicalEnd - physicalBegin, 0);
    f.nonces.resize((last - first + 1) * kNonceSize);
    if (!f.nonceSupply.Take(f.nonces.data(), last - first + 1))
        return SQLITE_IOERR_WRITE;
    if (first == 0 && f.PhysicalPrefix() > 0) {
        if (f.keying == Keying::Passphrase) {
            std::memcpy(f.physical.data(), f.salt, kSaltSize);
            if (f.Streamed())
                std::memcpy(f.physical.data() + kSaltSize, f.check, kCheckSize);
        }
    }
    const unsigned char* lastSource = nullptr;
    for (i64 chunk = first; chunk <= last; ++chunk) {
        const i64 start = f.Start(chunk);
        const int full = f.Full(chunk);
        const int length = chunk == last ? lastLength : full;
        const int existing = chunk < lastExisting ? full
            : chunk == lastExisting              ? static_cast<int>(size - start)
                                                 : 0;
        const i64 low = std::max(offset, start), high = std::min(end, start + length);
        const unsigned char* source;
        if (low == start && high == start + length) {
            source = data + (start - offset);
        } else {
            f.plain.assign(length, 0);
            const bool needOld = existing > 0 && (low > start || high < start + existing);
            if (needOld && chunk == f.tailChunk && existing == static_cast<int>(f.tail.size())) {
                std::memcpy(f.plain.data(), f.tail.data(), existing);
            } else if (needOld) {
                bool ok = false;
                if (const int rc = ReadOldChunk(f, chunk, existing, f.plain.data(), &ok); rc != SQLITE_OK)
                    return rc;
                // Sealing over a page that fails its check would launder whatever it holds.
                if (!ok && f.layout == Layout::Pages)
                    return f.Damaged();
            }
            if (high > low)
                std::memcpy(f.plain.data() + (low - start), data + (low - offset), high - low);
            source = f.plain.data();
        }
        if (f.layout == Layout::Pages && chunk == 0)
            f.NotePageSize(source + (16 - f.Header()), length + f.Header());
        if (!f.SealChunk(chunk, f.nonces.data() + (chunk - first) * kNonceSize, source, length,
                         f.physical.data() + (f.Position(chunk) - physicalBegin)))
            return SQLITE_IOERR_WRITE;
        if (chunk == last)
            lastSource = source;
    }
    const int rc = WriteSealed(f, f.physical.data(), physicalEnd - physicalBegin, physicalBegin);
    f.HeadWritten(rc);
    if (f.layout == Layout::Frames)
        f.walEnd = rc == SQLITE_OK ? newSize : -1;
    if (rc != SQLITE_OK) {
        f.Forget();
    } else if (f.Remembers()) {
        f.knownSize = std::max(physicalSize, physicalEnd);
        if (f.ChunkOf(newSize - 1) == last) {
            f.tailChunk = last;
            f.tail.assign(lastSource, lastSource + lastLength);
        }
    }
    return rc;
}

// Sends out the first bytes of a frame that wait for the rest, as a unit of their own.
int FlushPending(FileState& f)
{
    if (f.pendingUnit < 0)
        return SQLITE_OK;
    std::vector<unsigned char> bytes;
    bytes.swap(f.pending);
    const i64 unit = f.pendingUnit;
    f.pendingUnit = -1;
    const int rc = WriteChunks(f, bytes.data(), static_cast<int>(bytes.size()), f.Start(unit));
    if (rc != SQLITE_OK) {
        // Kept for the next call, which tries again and reports what stops it.
        f.pendingUnit = unit;
        f.pending.swap(bytes);
    } else if (f.pending.empty()) {
        bytes.clear();   // its room serves the next run
        f.pending.swap(bytes);
    }
    return rc;
}

// The WAL's append: SQLite writes a frame as its 24-byte header and then its page, so the
// header waits here for the page and both go out as one sealed unit, without reading the file
// or asking its size. Writes that start inside a unit, or would leave a gap in front of
// themselves, go through WriteChunks.
int WriteFrames(FileState& f, const unsigned char* data, int amount, i64 offset)
{
    if (f.pendingUnit >= 0 && offset != f.Start(f.pendingUnit) + static_cast<i64>(f.pending.size()))
        if (const int rc = FlushPending(f); rc != SQLITE_OK)
            return rc;
    if (offset == 0)
        f.NoteWalPage(data, amount);
    const i64 end = offset + amount;
    const i64 first = f.ChunkOf(offset), last = f.ChunkOf(end - 1);
    const bool continues = f.pendingUnit == first;
    bool direct = continues || offset == f.Start(first);
    if (direct && !continues && f.Start(first) > f.walEnd) {
        i64 physicalSize = 0;
        if (const int rc = f.RealSize(&physicalSize); rc != SQLITE_OK)
            return rc;
        f.walEnd = f.LogicalSize(physicalSize);
        direct = f.Start(first) <= f.walEnd;
    }
    // Only a new frame's header may wait for its page. SQLite also rewrites the headers of
    // frames already written, alone (the checksums of a transaction that wrote a page twice),
    // as the last thing before it commits: those go out now. A new frame is the one after the
    // frame this handle appended last, or one at the end of the log.
    if (direct && !continues && end < f.Start(last) + f.Full(last) && last != f.lastFrame + 1
        && f.Start(last) < f.walEnd)
        direct = false;
    if (!direct) {
        if (const int rc = FlushPending(f); rc != SQLITE_OK)
            return rc;
        return WriteChunks(f, data, amount, offset);
    }
    // Every unit the write completes is sealed into one buffer; a last one it only begins waits.
    f.physical.clear();
    i64 physicalBegin = -1, sealedEnd = -1;
    for (i64 unit = first; unit <= last; ++unit) {
        const i64 start = f.Start(unit);
        const int full = f.Full(unit);
        const i64 low = std::max(offset, start), high = std::min(end, start + full);
        const unsigned char* source = data + (low - offset);
        if (unit == f.pendingUnit) {
            f.pending.insert(f.pending.end(), source, source + (high - low));
            if (static_cast<i64>(f.pending.size()) < full)
                break;
            source = f.pending.data();
        } else if (high - low < full) {
            f.pendingUnit = unit;
            f.pending.assign(source, source + (high - low));
            break;
        }
        if (physicalBegin < 0)
            physicalBegin = f.Position(unit);
        const size_t at = f.physical.size();
        f.physical.resize(at + kChunkHead + full);
        unsigned char nonce[kNonceSize];
        const bool sealed = f.nonceSupply.Take(nonce, 1) && f.SealChunk(unit, nonce, source, full, f.physical.data() + at);
        if (unit == f.pendingUnit) {
            f.pendingUnit = -1;
            f.pending.clear();
        }
        if (!sealed)
            return SQLITE_IOERR_WRITE;
        sealedEnd = start + full;
    }
    if (physicalBegin < 0)
        return SQLITE_OK;
    const int rc = f.io()->xWrite(f.real, f.physical.data(), static_cast<int>(f.physical.size()), physicalBegin);
    if (rc != SQLITE_OK) {
        f.walEnd = -1;
        f.lastFrame = -1;
        f.pendingUnit = -1;
        f.pending.clear();
        return rc;
    }
    f.walEnd = std::max(f.walEnd, sealedEnd);
    f.lastFrame = f.ChunkOf(sealedEnd - 1);
    return SQLITE_OK;
}

// Seals `count` whole chunks of `data` from chunk `first` on and writes them in one call.
int AppendWholeChunks(FileState& f, i64 first, const unsigned char* data, i64 count)
{
    i64 physicalSize = 0;
    if (const int rc = f.PhysicalSize(&physicalSize); rc != SQLITE_OK)
        return rc;
    f.readChunk = -1;
    const int full = f.StreamChunk();
    const i64 physicalBegin = first == 0 ? 0 : f.Position(first);
    const i64 physicalEnd = f.Position(first + count - 1) + kChunkHead + full;
    f.physical.resize(physicalEnd - physicalBegin);
    f.nonces.resize(count * kNonceSize);
    if (!f.nonceSupply.Take(f.nonces.data(), count))
        return SQLITE_IOERR_WRITE;
    for (i64 i = 0; i < count; ++i) {
        const i64 chunk = first + i;
        const i64 at = f.Position(chunk) - physicalBegin;
        unsigned char* out = f.physical.data() + at;
        if (chunk % f.ChunksPerBlock() == 0 && at >= kStreamPrefix) {
            // The block prefix: the salt and key check in block 0 of a keyed file, else zeros.
            unsigned char* prefix = out - kStreamPrefix;
            std::memset(prefix, 0, kStreamPrefix);
            if (chunk == 0 && f.keying == Keying::Passphrase) {
                std::memcpy(prefix, f.salt, kSaltSize);
                std::memcpy(prefix + kSaltSize, f.check, kCheckSize);
            }
        }
        if (!f.SealChunk(chunk, f.nonces.data() + i * kNonceSize, data + i * full, full, out))
            return SQLITE_IOERR_WRITE;
    }
    const int rc = WriteSealed(f, f.physical.data(), physicalEnd - physicalBegin, physicalBegin);
    f.Forget();
    if (rc == SQLITE_OK)
        f.knownSize = std::max(physicalSize, physicalEnd);
    return rc;
}

// Before a journal is read, cut, synced or written anywhere but at its end, its database's held
// pages go out (see FileState::heldPages).
int FlushOwnersPages(FileState& f) { return f.journalOwner ? FlushHeldPages(*f.journalOwner) : SQLITE_OK; }

// An append to a stream that holds its tail: the bytes wait in memory, up to a bound, and then
// go out in whole chunks; an unfinished last chunk waits for the rest of it. SQLite writes a
// journal record as its page number, its page and its checksum, and syncs the journal before
// the database changes, so a transaction's records mostly go out together, in a few large
// writes instead of one per record, and no chunk is sealed twice. Anything but an append goes
// through WriteChunks.
int WriteHeldStream(FileState& f, const unsigned char* data, int amount, i64 offset)
{
    size_t heldBefore = f.pending.size();
    if (f.pendingUnit < 0 || offset != f.Start(f.pendingUnit) + static_cast<i64>(f.pending.size())) {
        if (const int rc = FlushOwnersPages(f); rc != SQLITE_OK)
            return rc;
        if (const int rc = FlushPending(f); rc != SQLITE_OK)
            return rc;
        i64 physicalSize = 0;
        if (const int rc = f.PhysicalSize(&physicalSize); rc != SQLITE_OK)
            return rc;
        if (offset != f.LogicalSize(physicalSize)) {
            if (f.journalOwner)
                f.journalOwner->journalSynced = false;
            return WriteChunks(f, data, amount, offset);
        }
        const i64 chunk = f.ChunkOf(offset);
        const i64 start = f.Start(chunk);
        f.pending.clear();
        if (start < offset) {
            // The file ends inside a chunk: its bytes so far come from the remembered tail.
            if (f.tailChunk != chunk || static_cast<i64>(f.tail.size()) != offset - start)
                return WriteChunks(f, data, amount, offset);
            f.pending = f.tail;
        }
        f.pendingUnit = chunk;
        heldBefore = 0;   // a failed write drops what was only copied from the disk
    }
    f.pending.insert(f.pending.end(), data, data + amount);
    if (f.pending.size() < kHeldBytes)
        return SQLITE_OK;
    const int full = f.StreamChunk();
    const i64 count = static_cast<i64>(f.pending.size()) / full;
    if (const int rc = AppendWholeChunks(f, f.pendingUnit, f.pending.data(), count); rc != SQLITE_OK) {
        // What SQLite was told is written stays held; the next call tries again.
        f.pending.resize(heldBefore);
        if (heldBefore == 0)
            f.pendingUnit = -1;
        return rc;
    }
    f.pending.erase(f.pending.begin(), f.pending.begin() + count * full);
    f.pendingUnit = f.pending.empty() ? -1 : f.pendingUnit + count;
    return SQLITE_OK;
}

// A database's journal or WAL goes out before the database or its shared index changes.
int FlushJournal(FileState& f)
{
    if (f.journal)
        if (const int rc = FlushPending(*f.journal); rc != SQLITE_OK)
            return rc;
    return f.wal ? FlushPending(*f.wal) : SQLITE_OK;
}

// Held whole slots go out: sealed, the last write of a slot winning, and written in runs of
// neighbouring slots. They stay held when that fails, and the call that flushes them
// reports it.
int FlushHeldPages(FileState& f)
{
    if (f.heldSlots.empty())
        return SQLITE_OK;
    if (const int rc = FlushJournal(f); rc != SQLITE_OK)
        return rc;
    std::vector<size_t>& order = f.heldOrder;
    order.resize(f.heldSlots.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return f.heldSlots[a] < f.heldSlots[b]; });
    size_t kept = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (kept > 0 && f.heldSlots[order[kept - 1]] == f.heldSlots[order[i]])
            --kept;
        order[kept++] = order[i];
    }
    order.resize(kept);
    const i64 unit = f.slot + kChunkHead;
    f.physical.resize(kept * unit);
    f.nonces.resize(kept * kNonceSize);
    if (!f.nonceSupply.Take(f.nonces.data(), static_cast<i64>(kept)))
        return SQLITE_IOERR_WRITE;
    for (size_t k = 0; k < kept; ++k)
        if (!f.SealChunk(f.heldSlots[order[k]], f.nonces.data() + k * kNonceSize,
                         f.heldPages.data() + order[k] * f.slot, f.slot, f.physical.data() + k * unit))
            return SQLITE_IOERR_WRITE;
    for (size_t k = 0, next; k < kept; k = next) {
        for (next = k + 1; next < kept && f.heldSlots[order[next]] == f.heldSlots[order[next - 1]] + 1;)
            ++next;
        if (const int rc = WriteSealed(f, f.physical.data() + k * unit, (next - k) * unit,
                                       f.Position(f.heldSlots[order[k]]));
            rc != SQLITE_OK)
            return rc;
    }
    f.heldSlots.clear();
    f.heldPages.clear();
    return SQLITE_OK;
}

// Holds whole slots after the first (see FileState::heldPages), up to a bound.
int HoldSlots(FileState& f, const unsigned char* data, int amount, i64 offset)
{
    for (i64 k = offset / f.slot; k < (offset + amount) / f.slot; ++k)
        f.heldSlots.push_back(k);
    f.heldPages.insert(f.heldPages.end(), data, data + amount);
    return f.heldPages.size() < kHeldBytes ? SQLITE_OK : FlushHeldPages(f);
}

int EncWrite(sqlite3_file* file, const void* buffer, int amount, i64 offset)
{
    FileState& f = StateOf(file);
    f.DropAhead();
    const auto* data = static_cast<const unsigned char*>(buffer);
    if (amount <= 0)
        return SQLITE_OK;
    const Status status = f.Ensure();
    if (status == Status::Unknown)
        return SQLITE_NOTADB;
    if (f.keying == Keying::Database) {
        if (f.layout == Layout::Stream && offset == 0) {
            // SQLite writes a log's header only when it starts the log afresh, every frame of it
            // being in the database: a log of an older build goes on as frames from here.
            if (const int rc = f.io()->xTruncate(f.real, 0); rc != SQLITE_OK)
                return rc;
            f.layout = Layout::Frames;
            f.layoutSettled = true;
            f.walEnd = 0;
        }
        if (f.layout == Layout::Frames)
            return WriteFrames(f, data, amount, offset);
    }
    f.headStaged = false;   // left over from a write that failed before reaching the disk
    const int header = f.Header();
    if (offset < header) {
        // The salt takes the magic's place, so the magic is the only thing that can stand there.
        if (std::memcmp(data, kMagic + offset, std::min<i64>(amount, header - offset)) != 0)
            return SQLITE_IOERR_WRITE;
        if (offset + amount <= header)
            return SQLITE_OK;
    }
    const bool fresh = status == Status::Empty;
    if (fresh && !f.Begin(amount, offset))
        return SQLITE_IOERR_WRITE;
    if (f.holdsTail)
        return WriteHeldStream(f, data, amount, offset);
    if (const int rc = FlushJournal(f); rc != SQLITE_OK)
        return rc;
    const bool wholeSlots = f.layout == Layout::Pages && offset % f.slot == 0 && amount % f.slot == 0;
    if (wholeSlots && offset > 0 && !fresh && f.wholeTail && f.MayHoldPages())
        return HoldSlots(f, data, amount, offset);
    if (const int rc = FlushHeldPages(f); rc != SQLITE_OK)
        return rc;
    if (wholeSlots && (!fresh || offset == 0)) {
        // Whole slots go straight out, unless they would leave a short last slot in the middle.
        bool direct = f.wholeTail;
        if (!direct) {
            i64 physicalSize = 0;
            if (const int rc = f.RealSize(&physicalSize); rc != SQLITE_OK)
                return rc;
            const i64 size = f.LogicalSize(physicalSize);
            f.wholeTail = size % f.slot == 0;
            direct = f.wholeTail || offset <= size - size % f.slot;
        }
        if (direct)
            return WriteWholeSlots(f, data, amount, offset);
    }
    f.wholeTail = false;
    const i64 skip = std::max<i64>(0, header - offset);
    return WriteChunks(f, data + skip, static_cast<int>(amount - skip), offset + skip);
}

int EncTruncate(sqlite3_file* file, i64 size)
{
    FileState& f = StateOf(file);
    f.DropAhead();
    if (const int rc = FlushHeldPages(f); rc != SQLITE_OK)
        return rc;
    if (const int rc = FlushOwnersPages(f); rc != SQLITE_OK)
        return rc;
    if (f.journalOwner)
        f.journalOwner->journalSynced = false;
    if (const int rc = FlushJournal(f); rc != SQLITE_OK)
        return rc;
    if (f.pendingUnit >= 0 && size <= f.Start(f.pendingUnit)) {
        // Held bytes the cut would remove anyway: a journal truncated at the end of a transaction.
        f.pendingUnit = -1;
        f.pending.clear();
    }
    if (const int rc = FlushPending(f); rc != SQLITE_OK)
        return rc;
    f.walEnd = -1;
    f.lastFrame = -1;
    const Status status = f.Ensure();
    if (status == Status::Unknown)
        return SQLITE_NOTADB;
    i64 physicalSize = 0;
    if (const int rc = f.PhysicalSize(&physicalSize); rc != SQLITE_OK)
        return rc;
    f.Forget();
    f.wholeTail = false;
    if (status == Status::Empty || size <= f.Header()) {
        f.MarkEmpty();
        return f.io()->xTruncate(f.real, 0);
    }
    if (size >= f.LogicalSize(physicalSize))
        return SQLITE_OK;
    const i64 chunk = f.ChunkOf(size - 1);
    const int keep = static_cast<int>(size - f.Start(chunk));
    if (keep < f.Full(chunk)) {
        // The cut falls inside a chunk: seal its remaining bytes again, then drop the rest.
        const int stored = static_cast<int>(
            std::clamp<i64>(physicalSize - f.Position(chunk) - kChunkHead, 0, f.Full(chunk)));
        f.plain.assign(std::max(stored, keep), 0);
        bool ok = false;
        if (const int rc = ReadOldChunk(f, chunk, stored, f.plain.data(), &ok); rc != SQLITE_OK)
            return rc;
        if (!ok && f.layout == Layout::Pages)
            return f.Damaged();
        unsigned char nonce[kNonceSize];
        f.physical.resize(kChunkHead + keep);
        if (!f.nonceSupply.Take(nonce, 1) || !f.SealChunk(chunk, nonce, f.plain.data(), keep, f.physical.data()))
            return SQLITE_IOERR_TRUNCATE;
        if (const int rc = f.io()->xWrite(f.real, f.physical.data(), kChunkHead + keep, f.Position(chunk));
            rc != SQLITE_OK)
            return rc;
    }
    return f.io()->xTruncate(f.real, f.Position(chunk) + kChunkHead + keep);
}

int EncFileSize(sqlite3_file* file, i64* size)
{
    FileState& f = StateOf(file);
    if (const int rc = FlushHeldPages(f); rc != SQLITE_OK)
        return rc;
    if (const int rc = FlushOwnersPages(f); rc != SQLITE_OK)
        return rc;
    if (const int rc = FlushPending(f); rc != SQLITE_OK)
        return rc;
    const Status status = f.Ensure();
    i64 physicalSize = 0;
    if (const int rc = f.PhysicalSize(&physicalSize); rc != SQLITE_OK)
        return rc;
    if (status == Status::Empty) {
        *size = 0;
    } else if (status == Status::Unknown && f.layout == Layout::Pages) {
        // Never report an unreadable database as empty: SQLite would then discard its journal or WAL.
        *size = physicalSize;
    } else {
        *size = f.LogicalSize(physicalSize);
        if (f.layout == Layout::Frames)
            f.walEnd = *size;
    }
    return SQLITE_OK;
}

int EncClose(sqlite3_file* file)
{
    auto* enc = reinterpret_cast<EncFile*>(file);
    FileState* f = enc->state;
    int flushed = f->real->pMethods ? FlushHeldPages(*f) : SQLITE_OK;
    if (const int rc = FlushOwnersPages(*f); flushed == SQLITE_OK)
        flushed = rc;
    if (const int rc = f->real->pMethods ? FlushPending(*f) : SQLITE_OK; flushed == SQLITE_OK)
        flushed = rc;
    if (f->journal) {
        if (const int rc = FlushPending(*f->journal); flushed == SQLITE_OK)
            flushed = rc;
        f->journal->journalOwner = nullptr;
        f->journal->holdsTail = false;
    }
    if (f->journalOwner && f->journalOwner->journal == f) {
        f->journalOwner->journal = nullptr;
        f->journalOwner->journalSynced = false;
    }
    if (f->wal) {
        if (const int rc = FlushPending(*f->wal); flushed == SQLITE_OK)
            flushed = rc;
        f->wal->database = nullptr;
    }
    if (f->keying == Keying::Database && f->database && f->database->wal == f)
        f->database->wal = nullptr;
    const int rc = f->real->pMethods ? f->io()->xClose(f->real) : SQLITE_OK;
    delete f;
    enc->state = nullptr;
    return flushed != SQLITE_OK ? flushed : rc;
}

int EncSync(sqlite3_file* file, int flags)
{
    FileState& f = StateOf(file);
    if (const int rc = FlushHeldPages(f); rc != SQLITE_OK)
        return rc;
    f.journalSynced = false;
    if (const int rc = FlushOwnersPages(f); rc != SQLITE_OK)
        return rc;
    if (const int rc = FlushJournal(f); rc != SQLITE_OK)
        return rc;
    if (const int rc = FlushPending(f); rc != SQLITE_OK)
        return rc;
    const int rc = f.io()->xSync(f.real, flags);
    if (rc == SQLITE_OK && f.journalOwner)
        f.journalOwner->journalSynced = true;
    return rc;
}

int EncLock(sqlite3_file* file, int level)
{
    FileState& f = StateOf(file);
    const int rc = f.io()->xLock(f.real, level);
    if (rc == SQLITE_OK) {
        if (f.lockLevel == SQLITE_LOCK_NONE && level >= SQLITE_LOCK_SHARED)
            f.revalidate = true;
        f.lockLevel = std::max(f.lockLevel, level);
    }
    return rc;
}

int EncUnlock(sqlite3_file* file, int level)
{
    FileState& f = StateOf(file);
    f.DropAhead();
    // Other connections may read once the lock drops.
    if (const int rc = FlushHeldPages(f); rc != SQLITE_OK)
        return rc;
    f.journalSynced = false;
    const int rc = f.io()->xUnlock(f.real, level);
    if (rc == SQLITE_OK)
        f.lockLevel = std::min(f.lockLevel, level);
    return rc;
}

int EncCheckReservedLock(sqlite3_file* file, int* result)
{
    return StateOf(file).io()->xCheckReservedLock(StateOf(file).real, result);
}

int EncFileControl(sqlite3_file* file, int op, void* arg)
{
    FileState& f = StateOf(file);
    switch (op) {
    case SQLITE_FCNTL_SIZE_HINT:
    case SQLITE_FCNTL_CHUNK_SIZE:
        // Both would make the real file longer than the chunks in it.
        return SQLITE_OK;
    case SQLITE_FCNTL_VFSNAME: {
        const int rc = f.io()->xFileControl(f.real, op, arg);
        if (rc == SQLITE_OK) {
            char** name = static_cast<char**>(arg);
            *name = sqlite3_mprintf("%s/%z", EncryptedVFS::Name, *name);
        }
        return rc;
    }
    default:
        return f.io()->xFileControl(f.real, op, arg);
    }
}

int EncSectorSize(sqlite3_file* file)
{
    FileState& f = StateOf(file);
    const int sector = f.io()->xSectorSize(f.real);
    // When SQLite's pages are smaller than the slots, a slot is the unit a write can disturb, so
    // SQLite must journal every page that shares one.
    if (f.layout == Layout::Pages && f.status == Status::Ready && f.sqlitePage > 0 && f.sqlitePage < f.slot)
        return std::max(sector, f.slot);
    return sector;
}

int EncDeviceCharacteristics(sqlite3_file* file)
{
    FileState& f = StateOf(file);
    int caps = f.io()->xDeviceCharacteristics(f.real) & ~kAtomicCaps;
    if (f.layout != Layout::Pages)
        caps &= ~(SQLITE_IOCAP_SAFE_APPEND | SQLITE_IOCAP_POWERSAFE_OVERWRITE);
    else if (f.status == Status::Ready && f.sqlitePage > 0 && f.sqlitePage < f.slot)
        caps &= ~SQLITE_IOCAP_POWERSAFE_OVERWRITE;
    return caps;
}

int EncShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** memory)
{
    return StateOf(file).io()->xShmMap(StateOf(file).real, region, size, extend, memory);
}

// SQLite publishes a commit in the shared index behind a barrier, and ends a write with an
// unlock: the log must hold the commit by then.
int EncShmLock(sqlite3_file* file, int offset, int count, int flags)
{
    if (const int rc = FlushJournal(StateOf(file)); rc != SQLITE_OK)
        return rc;
    return StateOf(file).io()->xShmLock(StateOf(file).real, offset, count, flags);
}

void EncShmBarrier(sqlite3_file* file)
{
    FlushJournal(StateOf(file));   // an error comes back from the log's next call
    StateOf(file).io()->xShmBarrier(StateOf(file).real);
}

int EncShmUnmap(sqlite3_file* file, int deleteFlag)
{
    return StateOf(file).io()->xShmUnmap(StateOf(file).real, deleteFlag);
}

// Memory mapping would hand SQLite the ciphertext; a null answer makes it read instead.
int EncFetch(sqlite3_file*, i64, int, void** page)
{
    *page = nullptr;
    return SQLITE_OK;
}

int EncUnfetch(sqlite3_file*, i64, void*) { return SQLITE_OK; }

const sqlite3_io_methods kMethods = {
    3,         EncClose,     EncRead,     EncWrite,      EncTruncate,         EncSync,
    EncFileSize, EncLock,    EncUnlock,   EncCheckReservedLock, EncFileControl, EncSectorSize,
    EncDeviceCharacteristics, EncShmMap, EncShmLock,   EncShmBarrier, EncShmUnmap,  EncFetch,
    EncUnfetch,
};

std::string CanonicalPath(const std::string& path)
{
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved))
        return resolved;
    // A file not made yet: resolve its folder.
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
        if (realpath(folder.c_str(), resolved)) {
            std::string result = resolved;
            if (result.back() != '/')
                result += '/';
            return result + path.substr(slash + 1);
        }
    }
    return path;
}

std::string CanonicalPath(const QString& path)
{
    return CanonicalPath(QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString());
}

std::string KeyFor(const std::string& databasePath)
{
    const std::string path = CanonicalPath(databasePath);
    std::lock_guard lock(gKeysMutex);
    const auto found = gKeys.find(path);
    return found == gKeys.end() ? std::string() : found->second;
}

bool EndsWith(const std::string& text, const char* suffix)
{
    const size_t length = std::strlen(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// A super-journal is "<main database>-mj" and nine hex digits; the pager also opens child
// journals under the super-journal flag, by their plain names.
std::string DatabaseOfSuperJournal(const std::string& name)
{
    for (const char* suffix : {"-journal", "-wal"})
        if (EndsWith(name, suffix))
            return name.substr(0, name.size() - std::strlen(suffix));
    const size_t mark = name.rfind("-mj");
    if (mark != std::string::npos && mark + 3 < name.size()
        && name.find_first_not_of("0123456789ABCDEFabcdef", mark + 3) == std::string::npos)
        return name.substr(0, mark);
    return name;
}

// True when a file opened without a key does not start like an SQLite database: most likely an
// encrypted one whose key is missing. It is then handled like one under a wrong key, so SQLite
// neither plays its hot journal back from garbage nor discards its WAL as empty on closing.
// Zeros are left alone: a new plain file whose first write never landed starts that way.
bool LooksForeign(sqlite3_file* opened)
{
    static const unsigned char zeros[kSaltSize] = {};
    unsigned char head[kSaltSize];
    return opened->pMethods->xRead(opened, head, kSaltSize, 0) == SQLITE_OK
        && std::memcmp(head, kMagic, kSaltSize) != 0 && std::memcmp(head, zeros, kSaltSize) != 0;
}

int EncOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    const bool temporary = !name || (flags & kTempTypes) != 0;
    bool encrypted = temporary;
    bool foreign = false;
    Keying keying = Keying::Ephemeral;
    std::string secret;
    FileState* database = nullptr;
    if (!temporary) {
        if (flags & SQLITE_OPEN_MAIN_DB) {
            secret = KeyFor(name);
            if (secret.empty()) {
                // Plain: the real file itself, unless it turns out not to be a plain database.
                const int rc = gBase->xOpen(gBase, name, file, flags, outFlags);
                if (rc != SQLITE_OK || !LooksForeign(file))
                    return rc;
                file->pMethods->xClose(file);
                file->pMethods = nullptr;
                foreign = true;
            }
            encrypted = true;
        } else if (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) {
            // Journals follow the key their database was opened with.
            sqlite3_file* owner = sqlite3_database_file_object(name);
            if (owner && owner->pMethods == &kMethods && StateOf(owner).keying == Keying::Passphrase) {
                database = &StateOf(owner);
                secret = database->secret;
                foreign = database->foreign;
                encrypted = true;
            }
        } else if (flags & SQLITE_OPEN_SUPER_JOURNAL) {
            secret = KeyFor(DatabaseOfSuperJournal(name));
            encrypted = !secret.empty();
        }
        if (!encrypted)
            return gBase->xOpen(gBase, name, file, flags, outFlags);   // plain: the real file itself
        keying = flags & SQLITE_OPEN_WAL ? Keying::Database : Keying::Passphrase;
    }

    auto* enc = reinterpret_cast<EncFile*>(file);
    enc->base.pMethods = nullptr;
    enc->state = nullptr;
    auto* state = new (std::nothrow) FileState;
    if (!state || !state->gcm.Valid()) {
        Cleanse(secret);
        delete state;
        return SQLITE_NOMEM;
    }
    state->real = RealOf(file);
    state->layout = flags & kDatabaseTypes ? Layout::Pages : keying == Keying::Database ? Layout::Frames : Layout::Blocks;
    state->keying = keying;
    state->foreign = foreign;
    if (flags & SQLITE_OPEN_MAIN_DB && !secret.empty())
        state->path = CanonicalPath(std::string(name));
    state->secret = std::move(secret);
    state->database = keying == Keying::Database ? database : nullptr;
    if (keying == Keying::Ephemeral) {
        unsigned char key[kKeySize];
        const bool ok = RAND_bytes(key, kKeySize) == 1 && RAND_bytes(state->salt, kSaltSize) == 1
            && state->gcm.SetKey(key);
        OPENSSL_cleanse(key, sizeof key);
        if (!ok) {
            delete state;
            return SQLITE_IOERR;
        }
        state->keyed = true;
        state->status = state->layout == Layout::Pages ? Status::Empty : Status::Ready;
    }

    const int rc = gBase->xOpen(gBase, name, state->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        delete state;
        return rc;
    }
    enc->state = state;
    enc->base.pMethods = &kMethods;
    if (state->layout == Layout::Blocks) {
        // A temporary file's bytes matter only to this process, which reads them through this
        // handle; a rollback journal's must reach the disk before its database changes, and its
        // database's handle sees to that. Any other stream (a super-journal) writes through.
        if (keying == Keying::Ephemeral) {
            state->holdsTail = true;
        } else if (flags & SQLITE_OPEN_MAIN_JOURNAL && database) {
            if (FileState* earlier = database->journal) {
                FlushPending(*earlier);
                earlier->holdsTail = false;
                earlier->journalOwner = nullptr;
            }
            state->holdsTail = true;
            state->journalOwner = database;
            database->journal = state;
        }
    } else if (keying == Keying::Database && database) {
        if (database->wal)
            FlushPending(*database->wal);
        database->wal = state;
    }
    // Learn the slot and page sizes now: SQLite asks for the sector size before its first read.
    if (keying == Keying::Passphrase && state->layout == Layout::Pages)
        state->Ensure();
    return SQLITE_OK;
}

int EncDelete(sqlite3_vfs*, const char* name, int syncDir) { return gBase->xDelete(gBase, name, syncDir); }
int EncAccess(sqlite3_vfs*, const char* name, int flags, int* result)
{
    return gBase->xAccess(gBase, name, flags, result);
}
int EncFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return gBase->xFullPathname(gBase, name, size, out);
}
void* EncDlOpen(sqlite3_vfs*, const char* name) { return gBase->xDlOpen(gBase, name); }
void EncDlError(sqlite3_vfs*, int size, char* out) { gBase->xDlError(gBase, size, out); }
void (*EncDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void)
{
    return gBase->xDlSym(gBase, handle, symbol);
}
void EncDlClose(sqlite3_vfs*, void* handle) { gBase->xDlClose(gBase, handle); }
int EncRandomness(sqlite3_vfs*, int size, char* out) { return gBase->xRandomness(gBase, size, out); }
int EncSleep(sqlite3_vfs*, int microseconds) { return gBase->xSleep(gBase, microseconds); }
int EncCurrentTime(sqlite3_vfs*, double* now) { return gBase->xCurrentTime(gBase, now); }
int EncGetLastError(sqlite3_vfs*, int size, char* out)
{
    return gBase->xGetLastError ? gBase->xGetLastError(gBase, size, out) : 0;
}
int EncCurrentTimeInt64(sqlite3_vfs*, i64* now) { return gBase->xCurrentTimeInt64(gBase, now); }
int EncSetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call)
{
    return gBase->xSetSystemCall(gBase, name, call);
}
sqlite3_syscall_ptr EncGetSystemCall(sqlite3_vfs*, const char* name) { return gBase->xGetSystemCall(gBase, name); }
const char* EncNextSystemCall(sqlite3_vfs*, const char* name) { return gBase->xNextSystemCall(gBase, name); }

} // namespace

namespace EncryptedVFS {

void Register()
{
    std::call_once(gRegisterOnce, [] {
        gBase = sqlite3_vfs_find(nullptr);
        gGcm = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
        gHkdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
        if (!gBase || !gGcm || !gHkdf)
            return;   // opening with Name then fails with "no such vfs"
        pthread_atfork(nullptr, nullptr, AfterForkInChild);
        gVfs.iVersion = std::min(gBase->iVersion, 3);
        gVfs.szOsFile = kEncFileSize + gBase->szOsFile;
        gVfs.mxPathname = gBase->mxPathname;
        gVfs.zName = Name;
        gVfs.xOpen = EncOpen;
        gVfs.xDelete = EncDelete;
        gVfs.xAccess = EncAccess;
        gVfs.xFullPathname = EncFullPathname;
        gVfs.xDlOpen = EncDlOpen;
        gVfs.xDlError = EncDlError;
        gVfs.xDlSym = EncDlSym;
        gVfs.xDlClose = EncDlClose;
        gVfs.xRandomness = EncRandomness;
        gVfs.xSleep = EncSleep;
        gVfs.xCurrentTime = EncCurrentTime;
        gVfs.xGetLastError = EncGetLastError;
        gVfs.xCurrentTimeInt64 = EncCurrentTimeInt64;
        gVfs.xSetSystemCall = EncSetSystemCall;
        gVfs.xGetSystemCall = EncGetSystemCall;
        gVfs.xNextSystemCall = EncNextSystemCall;
        sqlite3_vfs_register(&gVfs, 0);
    });
}

void SetKey(const QString& databasePath, const QByteArray& passphrase)
{
    // An empty passphrase means the file is plain, as for a file without a key.
    if (passphrase.isEmpty()) {
        ClearKey(databasePath);
        return;
    }
    const std::string path = CanonicalPath(databasePath);
    std::lock_guard lock(gKeysMutex);
    std::string& entry = gKeys[path];
    Cleanse(entry);
    entry.assign(passphrase.constData(), static_cast<size_t>(passphrase.size()));
}

void ClearKey(const QString& databasePath)
{
    const std::string path = CanonicalPath(databasePath);
    std::lock_guard lock(gKeysMutex);
    if (const auto found = gKeys.find(path); found != gKeys.end()) {
        Cleanse(found->second);
        gKeys.erase(found);
    }
}

void SetDamageListener(void (*listener)(const char* databasePath)) { gDamageListener.store(listener); }

bool HasKey(const QString& databasePath)
{
    const std::string path = CanonicalPath(databasePath);
    std::lock_guard lock(gKeysMutex);
    return gKeys.count(path) != 0;
}

} // namespace EncryptedVFS
