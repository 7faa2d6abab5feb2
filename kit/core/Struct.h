// Vask::Struct: one struct node of a member tree, either owned (the
// embedded node) or viewed (a node that belongs to another tree), and
// Vask::GrowBuffer, a scope holder of the core's growable buffer.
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
  // Frees this object's own members and becomes a view of the other's node.
  Struct& operator=(const Struct& other);
  Struct& operator=(Struct&& other) noexcept;
  virtual ~Struct();

  // Frees every member of the node in use; the node's element stays.
  void Clear();
  // Owner: Clear. View: back to an unnamed empty owner; the viewed tree is untouched.
  void Reset();
  // Deep copy of a node (null gives an empty struct and true); false and empty on failure.
  bool Copy(const VASK_XML_Struct* source);
  bool Copy(const Struct& other);

  // Writes the node (flags of VASK_XML_Serialize, from the given schema row) into text;
  // the text is unchanged on failure.
  bool Serialize(const VASK_XML_Schema* schema, std::string& text, int flags, int row) const;

  // The node in use: the embedded node of an owner, the viewed node (maybe null) of a view.
  VASK_XML_Struct* GetNode() const { return m_node; }
  bool IsOwning() const { return m_owns; }

 protected:
  VASK_XML_Struct* m_node;
  VASK_XML_Struct m_embedded;
  bool m_owns;

 private:
  void TakeFrom(Struct& other);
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
