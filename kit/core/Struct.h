// Vask::Struct: one struct node of a member tree, either owned (the
// embedded node) or viewed (a node that belongs to another tree), and
// Vask::GrowBuffer, a scope holder of the core's growable buffer.
//
// An owner that is assigned a view of a node inside its own tree (a response
// assigned its "output") keeps its tree and uses that node: it still owns and
// frees the whole tree, and every view into the tree stays valid.
#pragma once

#include <cstdint>
#include <string>

#include "kit/core/Members.h"
#include "kit/core/Schema.h"
#include "kit/core/Serialize.h"

namespace Vask {

class Struct {
 public:
  // Owning, unnamed (element -1).
  Struct();
  // Owning, with the given root element.
  explicit Struct(int element);
  // A non-owning view of a node (null allowed: a view of an absent member).
  explicit Struct(VASK_XML_Struct* node);

  // A copy is a view of the other's node, as assignment makes; a deep copy is Copy().
  Struct(const Struct& other);
  // Moving an owner relinks its members into this embedded node; the source is left
  // an empty owner. Moving a view gives a view of the same node.
  Struct(Struct&& other) noexcept;
  // Frees this object's own members and becomes a view of the other's node;
  // a node inside this object's own tree is used with the tree kept.
  Struct& operator=(const Struct& other);
  Struct& operator=(Struct&& other) noexcept;
  virtual ~Struct();

  // Frees every member of the node in use; the node's element stays.
  void Clear();
  // Owner: Clear. View: back to an unnamed empty owner; the viewed tree is untouched.
  // An owner using a node inside its tree frees the tree and is an unnamed empty owner.
  void Reset();
  // Deep copy of a node (null gives an empty struct and true); false and empty on failure.
  bool Copy(const VASK_XML_Struct* source);
  bool Copy(const Struct& other);

  // Writes the node (flags of VASK_XML_Serialize, from the given schema row) into text;
  // the text is unchanged on failure.
  bool Serialize(const VASK_XML_Schema* schema, std::string& text, int flags, int row) const;

  // The node in use: the embedded node of an owner (or the node inside its tree
  // it was assigned), the viewed node (maybe null) of a view.
  VASK_XML_Struct* GetNode() const { return m_node; }
  // Whether this object frees the tree it holds.
  bool IsOwning() const { return m_owns; }

 protected:
  VASK_XML_Struct* m_node;
  VASK_XML_Struct m_embedded;
  bool m_owns;

 private:
  void TakeFrom(Struct& other);
  void ViewNode(VASK_XML_Struct* node);
};

class GrowBuffer {
 public:
  explicit GrowBuffer(size_t initialCapacity = 256) { VASK_Buffer_Init(&buffer, initialCapacity); }
  virtual ~GrowBuffer() { VASK_Buffer_Destroy(&buffer); }
  GrowBuffer(const GrowBuffer&) = delete;
  GrowBuffer& operator=(const GrowBuffer&) = delete;

  VASK_Buffer buffer;
};

}  // namespace Vask
