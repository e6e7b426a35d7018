// Little-endian numbers written into a byte string or vector, for the files tests make up:
// at an offset (the bytes grow when it lies past their end), or appended.
#pragma once
#include <cstddef>
#include <cstdint>

template <class Bytes>
void put_le(Bytes& bytes, size_t at, uint32_t value, int size) {
  if (bytes.size() < at + size) bytes.resize(at + size);
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<typename Bytes::value_type>(value >> (8 * i));
}
template <class Bytes>
void put16(Bytes& bytes, size_t at, uint32_t value) {
  put_le(bytes, at, value, 2);
}
template <class Bytes>
void put32(Bytes& bytes, size_t at, uint32_t value) {
  put_le(bytes, at, value, 4);
}
template <class Bytes>
void append16(Bytes& bytes, uint32_t value) {
  put_le(bytes, bytes.size(), value, 2);
}
template <class Bytes>
void append32(Bytes& bytes, uint32_t value) {
  put_le(bytes, bytes.size(), value, 4);
}
