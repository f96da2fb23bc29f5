// Reading the 3DS chunk tree from headers only, the payload cache and the name lists.
#include "engine/formats/Database3DS.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace ukh {

using namespace tag3ds;

namespace {

// A file whose first tag is none of these keeps only its top header entry.
bool IsMagic(uint16_t tag) {
  return tag == M3DMAGIC || tag == MLIBMAGIC || tag == CMAGIC;
}

// memcpy allows unaligned reads; bytes are taken in host order, which the header restricts to
// little-endian.
uint16_t Word(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
uint32_t Cardinal(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// snprintf cuts text longer than the 160-byte buffer.
std::string Format(const char* fmt, unsigned a, unsigned b = 0, unsigned c = 0) {
  char buf[160];
  std::snprintf(buf, sizeof buf, fmt, a, b, c);
  return buf;
}

}  // namespace

// Frees capacity as well as contents, and marks all three name lists dirty so their next access
// rebuilds them.
void TDatabase3DS::Clear() {
  FChunks.clear();
  FChunks.shrink_to_fit();
  FData.clear();
  FData.shrink_to_fit();
  FBytes.clear();
  FBytes.shrink_to_fit();
  FParentNames.clear();
  FFileName.clear();
  FDecodeCount = 0;
  ObjListDirty = MatListDirty = NodeListDirty = true;
  FObjList = {};
  FMatList = {};
  FNodeList = {};
  FNodeIndex.clear();
  FNodeIndexBuilt = false;
}

// Takes ownership of the buffer because every chunk, string view and span later refers into it.
// The top header becomes chunk 0 with End 1, then the tree is walked and keyframer parents are
// resolved. On any failure everything is cleared, so no half-built tree remains. Running out of
// memory becomes an E3DSError carrying cErr3DSNoMemory.
void TDatabase3DS::Load(TByteBuffer bytes, std::string fileName, const TLoadProgress& progress) {
  Clear();
  FBytes = std::move(bytes);
  FFileName = std::move(fileName);
  try {
    if (FBytes.size() < 6)
      throw E3DSError("3DS file \"" + FFileName + "\" " +
                      Format("is %u bytes long, too short for a chunk header", FBytes.size()));
    // Positions and sizes are held in 32 bits.
    if (FBytes.size() > 0xFFFFFFFFu)
      throw E3DSError("3DS file \"" + FFileName + "\" is larger than 4 GiB");
    TChunk3DS top;
    top.Tag = Word(FBytes.data());
    top.Size = Cardinal(FBytes.data() + 2);
    top.Position = 0;
    top.End = 1;
    FChunks.push_back(top);
    // Not an error: the database keeps only the top chunk entry.
    if (!IsMagic(top.Tag)) return;
    // The first call passes the file size as its second argument; later calls pass the current
    // offset and 0.
    if (progress) progress(0, uint32_t(FBytes.size()));
    ReadTree(progress);
    FixKeyframerParents();
  } catch (const std::bad_alloc&) {
    Clear();
    throw E3DSError(cErr3DSNoMemory);
  } catch (...) {
    Clear();
    throw;
  }
}

// Walks the headers with an explicit stack of open chunks instead of recursion. Chunks are
// appended in file order, which makes the table pre-order. Each open entry keeps its end offset
// and its last child so siblings can be linked. A chunk's End is set when the walk leaves it,
// which makes [index, End) its subtree.
void TDatabase3DS::ReadTree(const TLoadProgress& progress) {
  const uint8_t* file = FBytes.data();
  const uint32_t fileSize = uint32_t(FBytes.size());
  const TChunk3DS top = FChunks[0];
  if (top.Size < 6)
    throw E3DSError(ChunkErrorText(FFileName, top.Tag, 0,
                                   Format("has a length of %u, less than its header", top.Size)));
  if (top.Size > fileSize)
    throw E3DSError(ChunkErrorText(
        FFileName, top.Tag, 0,
        Format("runs past the end of the file: length %u, file %u bytes (truncated file?)",
               top.Size, fileSize)));
  // Room for a small model's chunks; larger trees grow. A guess from the file's size made the
  // table as large as the file for models that are mostly vertex and face arrays.
  FChunks.reserve(std::min<uint32_t>(fileSize / 24 + 16, 256));

  struct TOpen {
    TChunkIndex Index;
    uint32_t End;
    TChunkIndex LastChild;
    bool XData;
  };
  std::vector<TOpen> open;
  open.reserve(32);
  open.push_back({0, top.Size, cNoChunk, false});
  uint32_t pos = 6 + OwnDataSize(top, file, FFileName);

  while (!open.empty()) {
    TOpen& o = open.back();
    // All of this chunk's bytes are consumed. The walk closes the chunk and resumes in its parent
    // at this chunk's end.
    if (pos >= o.End) {
      FChunks[o.Index].End = TChunkIndex(FChunks.size());
      pos = o.End;
      open.pop_back();
      continue;
    }
    const uint32_t left = o.End - pos;
    const TChunk3DS& parent = FChunks[o.Index];
    // Fewer than 6 leftover bytes cannot hold a header.
    if (left < 6)
      throw E3DSError(ChunkErrorText(
          FFileName, parent.Tag, parent.Position,
          Format("ends with %u bytes at offset %u, too few for a chunk header", left, pos)));
    const uint16_t tag = Word(file + pos);
    const uint32_t size = Cardinal(file + pos + 2);
    if (progress) progress(pos, 0);

    // Inside extended data, a tag outside the application range jumps to the entry's end. A child
    // that claims more than is left is stepped over by its 6-byte header only. For example, with
    // 20 bytes left and a child claiming 100, pos advances 6 and the next header is read there.
    if (o.XData) {
      // Extended data: only application chunks are kept; a stray chunk ends the entry and one
      // that does not fit is stepped over header by header.
      if (tag < XDATA_APPNAME || tag > XDATA_LAST) {
        pos = o.End;
        continue;
      }
      if (size < 6)
        throw E3DSError(ChunkErrorText(FFileName, tag, pos,
                                       Format("has a length of %u, less than its header", size)));
      if (size > left) {
        pos += 6;
        continue;
      }
    } else {
      if (size < 6)
        throw E3DSError(ChunkErrorText(FFileName, tag, pos,
                                       Format("has a length of %u, less than its header", size)));
      if (size > left)
        throw E3DSError(ChunkErrorText(
            FFileName, tag, pos,
            Format("runs past the end of its parent: length %u, %u bytes left in chunk 0x%04X",
                   size, left, parent.Tag)));
    }

    const TChunkIndex index = TChunkIndex(FChunks.size());
    TChunk3DS c;
    c.Tag = tag;
    c.Size = size;
    c.Position = pos;
    FChunks.push_back(c);
    // The first child goes into the parent's Children; each later child is chained through the
    // previous child's Sibling.
    if (o.LastChild == cNoChunk)
      FChunks[o.Index].Children = index;
    else
      FChunks[o.LastChild].Sibling = index;
    o.LastChild = index;

    const bool xdata = o.XData || tag == XDATA_ENTRY;
    // Below an XDATA_ENTRY, every chunk except a nested entry is a leaf whatever its tag. The
    // xdata flag is passed down to chunks opened from here.
    const uint32_t own = xdata && tag != XDATA_ENTRY ? size - 6 : OwnDataSize(c, file, FFileName);
    // When the own data fills the payload, the chunk has no room for children. For example, a
    // container of length 6 has own data 0, equal to its payload, so it is closed at once.
    if (own == size - 6) {  // a leaf
      FChunks[index].End = index + 1;
      pos += size;
      continue;
    }
    // Otherwise children start after the own data, and the chunk stays open until pos reaches its
    // end.
    const uint32_t end = pos + size;
    pos += 6 + own;
    open.push_back({index, end, cNoChunk, xdata});
  }
}

// Records each keyframer node's parent name, keyed by the node's NODE_HDR index. The first pass
// collects one record per node child of KFDATA. If any node lacks a NODE_ID, every node is
// renumbered by its position. The second pass looks up each node chunk's own NODE_ID value and its
// header's ParentIndex among those IDs, and stores the parent's name, adding "." and the instance
// name when there is one.
void TDatabase3DS::FixKeyframerParents() {
  const TChunkIndex kf = FindChunk(0, KFDATA);
  if (kf == cNoChunk) return;
  struct TNode {
    int16_t ID = 0;
    uint16_t Tag = 0;
    std::string_view Name, InstStr;
    int16_t ParentID = 0;
  };
  static constexpr uint16_t kNodeTags[] = {TARGET_NODE_TAG, OBJECT_NODE_TAG,   CAMERA_NODE_TAG,
                                           LIGHT_NODE_TAG,  L_TARGET_NODE_TAG, SPOTLIGHT_NODE_TAG};
  auto isNodeTag = [](uint16_t t) {
    for (uint16_t n : kNodeTags)
      if (n == t) return true;
    return false;
  };
  std::vector<TNode> nodes;
  bool unnumbered = false;
  for (TChunkIndex c = FChunks[kf].Children; c != cNoChunk; c = FChunks[c].Sibling) {
    if (!isNodeTag(FChunks[c].Tag)) continue;
    TNode& n = nodes.emplace_back();
    // FindChunk searches c's whole subtree, so a deeper NODE_HDR also counts. A node without one
    // keeps a default record.
    const TChunkIndex hdr = FindChunk(c, NODE_HDR);
    if (hdr == cNoChunk) continue;
    const TNodeHdrData h = Value<TNodeHdrData>(hdr);
    n.Name = h.Name;
    const TChunkIndex id = FindChunk(c, NODE_ID);
    n.ID = id == cNoChunk ? int16_t(-1) : Value<int16_t>(id);
    n.Tag = FChunks[c].Tag;
    n.ParentID = h.ParentIndex;
    if (n.Tag == OBJECT_NODE_TAG) {
      const TChunkIndex inst = FindChunk(c, INSTANCE_NAME);
      if (inst != cNoChunk) n.InstStr = Value<std::string_view>(inst);
    }
    if (n.ID == -1) unnumbered = true;
  }
  // For example, with three nodes and one lacking an ID, the IDs become 0, 1 and 2.
  if (unnumbered)
    for (size_t i = 0; i < nodes.size(); ++i) nodes[i].ID = int16_t(i);

  // First node of each ID; a map keeps this linear however many nodes a file declares.
  std::unordered_map<int16_t, size_t> firstOfId;
  // emplace keeps the first node of an ID, so a later duplicate is never chosen as a parent.
  for (size_t i = 0; i < nodes.size(); ++i) firstOfId.emplace(nodes[i].ID, i);

  for (uint16_t tag : kNodeTags) {
    for (TChunkIndex c = FindNextChunk(FChunks[kf].Children, tag); c != cNoChunk;
         c = FindNextChunk(FChunks[c].Sibling, tag)) {
      const TChunkIndex hdr = FindChunk(c, NODE_HDR);
      const TChunkIndex id = FindChunk(c, NODE_ID);
      if (hdr == cNoChunk || id == cNoChunk) continue;
      const auto self = firstOfId.find(Value<int16_t>(id));
      if (self == firstOfId.end() || nodes[self->second].ParentID == -1) continue;
      const auto parent = firstOfId.find(nodes[self->second].ParentID);
      if (parent == firstOfId.end()) continue;
      const TNode& p = nodes[parent->second];
      std::string name(p.Name);
      if (!p.InstStr.empty()) name.append(".").append(p.InstStr);
      // An empty name is not stored, and ParentName then returns null.
      if (name.empty()) continue;
      FParentNames.emplace(hdr, std::move(name));
    }
  }
}

// Builds the index from NodeList on first use and reuses it until Clear resets the flag. The key
// is the tag's two bytes followed by the name, so one name under different node tags does not
// collide; for a duplicate key, the first chunk is kept.
TChunkIndex TDatabase3DS::FindNode(uint16_t tag, const std::string& name) {
  auto key = [](uint16_t t, const std::string& n) {
    std::string k(2, '\0');
    std::memcpy(k.data(), &t, 2);
    return k + n;
  };
  if (!FNodeIndexBuilt) {
    for (const TChunkListEntry3DS& e : NodeList().List)
      FNodeIndex.emplace(key(FChunks[e.Chunk].Tag, e.NameStr), e.Chunk);
    FNodeIndexBuilt = true;
  }
  const auto it = FNodeIndex.find(key(tag, name));
  return it == FNodeIndex.end() ? cNoChunk : it->second;
}

// A linear scan of the pre-order range [start, End), start included, so it returns the first match
// at any depth in file order.
TChunkIndex TDatabase3DS::FindChunk(TChunkIndex start, uint16_t tag) const {
  if (start == cNoChunk) return cNoChunk;
  const TChunkIndex end = FChunks[start].End;
  for (TChunkIndex i = start; i < end; ++i)
    if (FChunks[i].Tag == tag) return i;
  return cNoChunk;
}

// Follows only the sibling chain from `from`, checking `from` itself first.
TChunkIndex TDatabase3DS::FindNextChunk(TChunkIndex from, uint16_t tag) const {
  for (TChunkIndex c = from; c != cNoChunk; c = FChunks[c].Sibling)
    if (FChunks[c].Tag == tag) return c;
  return cNoChunk;
}

TChunkIndex TDatabase3DS::FindChild(TChunkIndex parent, uint16_t tag) const {
  if (parent == cNoChunk) return cNoChunk;
  return FindNextChunk(FChunks[parent].Children, tag);
}

// Decodes a chunk once and stores the payload's slot in Data. Later calls return the cached value
// without decoding again.
const TChunkData& TDatabase3DS::ReadChunkData(TChunkIndex i) {
  TChunk3DS& c = FChunks[i];
  if (c.Data == 0xFFFFFFFFu) {
    TChunkData d = DecodeChunkData(c, FBytes.data(), FFileName);
    ++FDecodeCount;
    c.Data = uint32_t(FData.size());
    FData.push_back(std::move(d));
  }
  return FData[c.Data];
}

// Not cached; array chunks are read through this reader, and each call still counts in
// FDecodeCount.
TChunkReader3DS TDatabase3DS::PayloadReader(TChunkIndex i) {
  const TChunk3DS& c = FChunks[i];
  ++FDecodeCount;
  const uint8_t* begin = FBytes.data() + c.Position + 6;
  return TChunkReader3DS(begin, begin + (c.Size - 6), FFileName, c);
}

const std::string* TDatabase3DS::ParentName(TChunkIndex nodeHdr) const {
  const auto it = FParentNames.find(nodeHdr);
  return it == FParentNames.end() ? nullptr : &it->second;
}

// Rebuilt only when dirty and a tree exists. Without MDATA the search starts from cNoChunk, which
// gives an empty list.
const TChunkList3DS& TDatabase3DS::ObjList() {
  if (ObjListDirty && HasTree()) {
    FObjList = {};
    const TChunkIndex md = FindChunk(0, MDATA);
    for (TChunkIndex c = FindChunk(md, NAMED_OBJECT); c != cNoChunk;
         c = FindNextChunk(FChunks[c].Sibling, NAMED_OBJECT))
      FObjList.List.push_back({String(c), c});
    FObjList.Count = uint32_t(FObjList.List.size());
    ObjListDirty = false;
  }
  return FObjList;
}

// Falls back to MLIBMAGIC for material-library files. An entry without MAT_NAME gets an empty
// name.
const TChunkList3DS& TDatabase3DS::MatList() {
  if (MatListDirty && HasTree()) {
    FMatList = {};
    TChunkIndex md = FindChunk(0, MDATA);
    if (md == cNoChunk) md = FindChunk(0, MLIBMAGIC);
    for (TChunkIndex c = FindChunk(md, MAT_ENTRY); c != cNoChunk;
         c = FindNextChunk(FChunks[c].Sibling, MAT_ENTRY)) {
      const TChunkIndex name = FindChunk(c, MAT_NAME);
      FMatList.List.push_back({name == cNoChunk ? std::string() : String(name), c});
    }
    FMatList.Count = uint32_t(FMatList.List.size());
    MatListDirty = false;
  }
  return FMatList;
}

// Lists KFDATA children whose tags lie in the node range. Object nodes add "." and their instance
// name, the same form the parent names take.
const TChunkList3DS& TDatabase3DS::NodeList() {
  if (NodeListDirty && HasTree()) {
    FNodeList = {};
    const TChunkIndex kf = FindChunk(0, KFDATA);
    for (TChunkIndex c = kf == cNoChunk ? cNoChunk : FChunks[kf].Children; c != cNoChunk;
         c = FChunks[c].Sibling) {
      const uint16_t tag = FChunks[c].Tag;
      if (tag < AMBIENT_NODE_TAG || tag > SPOTLIGHT_NODE_TAG) continue;
      std::string name;
      const TChunkIndex hdr = FindChunk(c, NODE_HDR);
      if (hdr != cNoChunk) name = std::string(Value<TNodeHdrData>(hdr).Name);
      if (tag == OBJECT_NODE_TAG) {
        const TChunkIndex inst = FindChunk(c, INSTANCE_NAME);
        if (inst != cNoChunk) name.append(".").append(Value<std::string_view>(inst));
      }
      FNodeList.List.push_back({std::move(name), c});
    }
    FNodeList.Count = uint32_t(FNodeList.List.size());
    NodeListDirty = false;
  }
  return FNodeList;
}

}  // namespace ukh
