/*
 * Converts a navigation mesh to bytes and back, and moves those bytes to and from disk. Fields
 * carry no tags, so encodeNavMesh and the pair decodeNavMesh and readBody must keep exactly the
 * same order and widths; a change to one needs the same change in the other and a new
 * kNavFileVersion. Reader remembers its first failure and returns zeros from then on, which lets
 * the decoder read long runs of fields and test ok() only at certain points. A decoded mesh is
 * returned only after validateNavMeshData has accepted it.
 */
#include "engine/navigation/navmesh_file.h"

#include <bit>
#include <cstring>
#include <fstream>
#include <system_error>

namespace sp {
namespace {

constexpr char kMagic[8] = {'S', 'P', 'N', 'A', 'V', 'M', 'S', 'H'};
// Larger than any level's mesh by far; a bigger file is not one of ours.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

// Each wider write is made of two narrower ones, low half first, so the result does not depend on
// the machine's byte order: u32 of 0x01020304 appends 04 03 02 01.
class Writer {
 public:
  void u8(std::uint8_t v) { out_.push_back(static_cast<std::byte>(v)); }
  void u16(std::uint16_t v) { u8(static_cast<std::uint8_t>(v)), u8(static_cast<std::uint8_t>(v >> 8)); }
  void u32(std::uint32_t v) { u16(static_cast<std::uint16_t>(v)), u16(static_cast<std::uint16_t>(v >> 16)); }
  void u64(std::uint64_t v) { u32(static_cast<std::uint32_t>(v)), u32(static_cast<std::uint32_t>(v >> 32)); }
  // Stores the bit pattern, so a float comes back exactly rather than rounded through text.
  void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
  void vec(glm::vec3 v) { f32(v.x), f32(v.y), f32(v.z); }
  void count(std::size_t n) { u32(static_cast<std::uint32_t>(n)); }
  // Moves the buffer out, so this is the last call to make on a Writer.
  std::vector<std::byte> take() { return std::move(out_); }

 private:
  std::vector<std::byte> out_;
};

// Every read is bounds-checked; the first failure sticks and names its byte.
class Reader {
 public:
  // Borrows the bytes, which must outlive the reader.
  explicit Reader(std::span<const std::byte> in) : in_(in) {}
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  std::size_t offset() const { return at_; }
  // Cannot wrap below zero, since at_ advances only after bytes() has checked that n fits.
  std::size_t left() const { return in_.size() - at_; }
  void fail(std::size_t at, const std::string& why) {
    if (ok()) error_ = "byte " + std::to_string(at) + ": " + why;
  }

  // All or nothing: on failure neither dst nor the position changes, so the number readers below
  // return the zeros they started with.
  bool bytes(void* dst, std::size_t n, const char* what) {
    if (!ok()) return false;
    if (n > left()) {
      fail(at_, std::string("the file ends inside ") + what + " (truncated)");
      return false;
    }
    std::memcpy(dst, in_.data() + at_, n);
    at_ += n;
    return true;
  }
  std::uint8_t u8(const char* what) {
    std::uint8_t b[1] = {0};
    bytes(b, 1, what);
    return b[0];
  }
  std::uint16_t u16(const char* what) {
    std::uint8_t b[2] = {0, 0};
    bytes(b, 2, what);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
  }
  std::uint32_t u32(const char* what) {
    // The low half is read in its own statement because the operands of | have no fixed order; in
    // one expression the halves could be swapped.
    const std::uint32_t lo = u16(what);
    return lo | std::uint32_t{u16(what)} << 16;
  }
  std::uint64_t u64(const char* what) {
    const std::uint64_t lo = u32(what);
    // Widened before the shift, as shifting a 32-bit value by 32 is undefined.
    return lo | std::uint64_t{u32(what)} << 32;
  }
  float f32(const char* what) { return std::bit_cast<float>(u32(what)); }
  glm::vec3 vec(const char* what) {
    const float x = f32(what), y = f32(what);
    return {x, y, f32(what)};
  }
  // A count whose elements (at least `minBytes` each) must fit in what is left and
  // stay under `limit`: a hostile count never reaches an allocation.
  std::size_t count(const char* what, std::size_t minBytes, std::size_t limit) {
    // Kept from before the read, so that an error points at the count itself and not at the byte
    // after it.
    const std::size_t at = at_;
    const std::uint32_t n = u32(what);
    if (!ok()) return 0;
    if (n > limit) {
      fail(at,
           std::string(what) + " is " + std::to_string(n) + ", more than the " + std::to_string(limit) + " allowed");
      return 0;
    }
    // Multiplied in 64 bits so that the product cannot wrap. Each count is compared with
    // everything left, not with what the other counts also claim; readBody settles the sum later.
    if (std::uint64_t{n} * minBytes > left()) {
      fail(at, std::string(what) + " is " + std::to_string(n) + ", more than the " + std::to_string(left()) +
                   " bytes left can hold (truncated or a bad count)");
      return 0;
    }
    return n;
  }

 private:
  std::span<const std::byte> in_;
  std::size_t at_ = 0;
  std::string error_;
};

// Sizes as stored, not sizeof. The smallest polygon is a triangle: 1 byte for the count, then
// three vertices and three neighbours of 2 bytes each, 13 in all. A detail record is two u32 and
// two u8, 10 bytes.
constexpr std::size_t kVertBytes = 6, kPolyMinBytes = 1 + 3 * 4, kDetailBytes = 10, kDetailVertBytes = 12,
                      kDetailTriBytes = 4;

void readBody(Reader& r, NavMeshData& d) {
  const std::size_t verts = r.count("the vertex count", kVertBytes, kNavMaxVerts);
  // Each polygon also brings a detail record, so it takes at least 13 + 10 = 23 bytes; 100
  // polygons need 2300 bytes left.
  const std::size_t polys = r.count("the polygon count", kPolyMinBytes + kDetailBytes, kNavMaxPolys);
  // SIZE_MAX sets no limit of its own here; only the bytes left bound these two counts.
  const std::size_t detailVerts = r.count("the detail vertex count", kDetailVertBytes, SIZE_MAX);
  const std::size_t detailTris = r.count("the detail triangle count", kDetailTriBytes, SIZE_MAX);
  if (!r.ok()) return;
  d.verts.resize(verts);
  for (auto& v : d.verts)
    for (auto& c : v) c = r.u16("a vertex");
  d.polys.resize(polys);
  for (std::size_t i = 0; i < polys && r.ok(); ++i) {
    NavPoly& p = d.polys[i];
    const std::size_t at = r.offset();
    p.vertCount = r.u8("a polygon");
    // Cannot wait for validateNavMeshData, because the next loops write to six-element arrays. A
    // failed read gives 0 and lands here too, but fail() then keeps the earlier truncation
    // message.
    if (p.vertCount < 3 || p.vertCount > kNavMaxVertsPerPoly) {
      r.fail(at, "polygon " + std::to_string(i) + " has " + std::to_string(p.vertCount) + " vertices; 3 to " +
                     std::to_string(kNavMaxVertsPerPoly) + " are allowed");
      return;
    }
    for (int j = 0; j < p.vertCount; ++j) p.verts[static_cast<std::size_t>(j)] = r.u16("a polygon");
    for (int j = 0; j < p.vertCount; ++j) p.neighbours[static_cast<std::size_t>(j)] = r.u16("a polygon");
  }
  d.details.resize(polys);
  for (NavPolyDetail& det : d.details) {
    det.vertBase = r.u32("a detail mesh");
    det.triBase = r.u32("a detail mesh");
    det.vertCount = r.u8("a detail mesh");
    det.triCount = r.u8("a detail mesh");
  }
  if (!r.ok()) return;
  // Checked again now that the polygons' sizes are known.
  if (std::uint64_t{detailVerts} * kDetailVertBytes + std::uint64_t{detailTris} * kDetailTriBytes != r.left()) {
    // The sizes must match exactly, so trailing bytes are refused as well as missing ones. With
    // 120 bytes left, 10 detail vertices or 30 triangles would each fit alone, but together they
    // need 240.
    r.fail(r.offset(),
           "the detail vertices and triangles need " +
               std::to_string(std::uint64_t{detailVerts} * kDetailVertBytes + detailTris * kDetailTriBytes) +
               " bytes, the file has " + std::to_string(r.left()) + " left");
    return;
  }
  d.detailVerts.resize(detailVerts);
  for (glm::vec3& v : d.detailVerts) v = r.vec("a detail vertex");
  d.detailTris.resize(detailTris);
  for (NavDetailTri& t : d.detailTris) r.bytes(t.data(), t.size(), "a detail triangle");
}

}  // namespace

// Does no checking. The number of details is not stored, so there must be one per polygon, and
// vertCount must not exceed kNavMaxVertsPerPoly, since it bounds the array reads. Only the slots
// in use are written: 13 bytes for a triangle, 25 for a hexagon.
std::vector<std::byte> encodeNavMesh(const NavMeshData& d) {
  Writer w;
  for (const char c : kMagic) w.u8(static_cast<std::uint8_t>(c));
  w.u32(kNavFileVersion);
  w.u64(d.geometryHash);
  w.u64(d.settingsHash);
  w.vec(d.boundsMin);
  w.vec(d.boundsMax);
  for (const float v : {d.cellSize, d.cellHeight, d.agentHeight, d.agentRadius, d.agentMaxClimb}) w.f32(v);
  w.count(d.verts.size());
  w.count(d.polys.size());
  w.count(d.detailVerts.size());
  w.count(d.detailTris.size());
  for (const auto& v : d.verts)
    for (const std::uint16_t c : v) w.u16(c);
  for (const NavPoly& p : d.polys) {
    w.u8(p.vertCount);
    for (int j = 0; j < p.vertCount; ++j) w.u16(p.verts[static_cast<std::size_t>(j)]);
    for (int j = 0; j < p.vertCount; ++j) w.u16(p.neighbours[static_cast<std::size_t>(j)]);
  }
  for (const NavPolyDetail& det : d.details) {
    w.u32(det.vertBase);
    w.u32(det.triBase);
    w.u8(det.vertCount);
    w.u8(det.triCount);
  }
  for (const glm::vec3& v : d.detailVerts) w.vec(v);
  for (const NavDetailTri& t : d.detailTris)
    for (const std::uint8_t b : t) w.u8(b);
  return w.take();
}

std::optional<NavMeshData> decodeNavMesh(std::span<const std::byte> bytes, const std::string& sourceName,
                                         std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<NavMeshData> {
    if (error) *error = sourceName + ": " + why;
    return std::nullopt;
  };
  Reader r(bytes);
  char magic[sizeof kMagic] = {};
  // A file shorter than the magic gets the same message as one with other bytes there.
  if (!r.bytes(magic, sizeof magic, "the magic") || std::memcmp(magic, kMagic, sizeof kMagic) != 0)
    return fail("not a navigation mesh file (no SPNAVMSH magic)");
  const std::uint32_t version = r.u32("the format version");
  // A truncated version reads as 0. The ok() test keeps that from being reported as a version
  // mismatch, and the truncation error comes out after readBody. Byte 8 is where the version
  // starts, right after the 8-byte magic.
  if (r.ok() && version != kNavFileVersion)
    return fail("byte 8: format version " + std::to_string(version) + ", this game reads version " +
                std::to_string(kNavFileVersion));
  NavMeshData d;
  d.geometryHash = r.u64("the geometry hash");
  d.settingsHash = r.u64("the settings hash");
  d.boundsMin = r.vec("the bounds");
  d.boundsMax = r.vec("the bounds");
  d.cellSize = r.f32("the cell size");
  d.cellHeight = r.f32("the cell height");
  d.agentHeight = r.f32("the agent");
  d.agentRadius = r.f32("the agent");
  d.agentMaxClimb = r.f32("the agent");
  readBody(r, d);
  // Tested before validation, which would otherwise blame the zeros left by a failed read instead
  // of its cause.
  if (!r.ok()) return fail(r.error());
  if (const std::string why = validateNavMeshData(d); !why.empty()) return fail(why);
  // Clears any text left from an earlier call, so an empty error goes with success.
  if (error) error->clear();
  return d;
}

std::optional<NavMeshData> readNavMeshFile(const std::filesystem::path& file, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<NavMeshData> {
    if (error) *error = file.string() + ": " + why;
    return std::nullopt;
  };
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return fail("no such file");
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) return fail("cannot read its size: " + ec.message());
  // Checked before the buffer is allocated, since the size decides how much memory is taken.
  if (size > kMaxFileBytes) return fail(std::to_string(size) + " bytes, larger than any navigation mesh");
  std::vector<std::byte> bytes(static_cast<std::size_t>(size));
  std::ifstream in(file, std::ios::binary);
  // An empty file skips the read and is refused by decodeNavMesh for its missing magic. A file
  // that shrank since its size was taken fails the read here.
  if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
    return fail("cannot be read");
  return decodeNavMesh(bytes, file.string(), error);
}

bool writeNavMeshFile(const std::filesystem::path& file, const NavMeshData& data, std::string* error) {
  const std::vector<std::byte> bytes = encodeNavMesh(data);
  std::filesystem::path tmp = file;
  // Appends to the full name, so "a.nav" becomes "a.nav.tmp" in the same directory and the rename
  // stays on one file system.
  tmp += ".tmp";
  {
    // The enclosing block closes the stream before the rename, which Windows can refuse for an
    // open file.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Stream errors stick, so this one test covers a failed open, a failed write and a failed
    // flush.
    if (!out.flush()) {
      if (error) *error = tmp.string() + ": cannot be written";
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    // The message is built before remove(), which overwrites ec.
    if (error) *error = file.string() + ": cannot be replaced: " + ec.message();
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace sp
