#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// State parts are written and read through one field list per object:
//   template <class Io> void stateFields(Io& io) { io.u8(a); io.u16(b); ... }
// Multi-byte values are little-endian. A reader fills the fields it is given (a
// staging copy) and records whether the input held enough bytes and every value
// was in range; the caller commits the copy only when valid() is true.

class stateWriter {
public:
    std::vector<uint8_t> data;

    void u8(const uint8_t& v) { data.push_back(v); }
    void flag(const uint8_t& v) { data.push_back(v); }
    void flag(const bool& v) { data.push_back(v ? 1 : 0); }
    void i8(const int8_t& v) { u8(static_cast<uint8_t>(v)); }
    void u16(const uint16_t& v) { put(v, 2); }
    void i16(const int16_t& v) { put(static_cast<uint16_t>(v), 2); }
    void u32(const uint32_t& v) { put(v, 4); }
    void i32(const int32_t& v) { put(static_cast<uint32_t>(v), 4); }
    void f32(const float& v) { uint32_t b; std::memcpy(&b, &v, 4); put(b, 4); }
    void f64(const double& v) { uint64_t b; std::memcpy(&b, &v, 8); put(b, 8); }
    void bytes(const uint8_t* p, size_t n) { data.insert(data.end(), p, p + n); }
    void check(bool) {}
    static constexpr bool reading = false;

private:
    void put(uint64_t v, int n) {
        for (int i = 0; i < n; ++i) data.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
};

class stateReader {
public:
    stateReader(const uint8_t* p, size_t n) : cur(p), end(p + n) {}

    void u8(uint8_t& v) { v = static_cast<uint8_t>(get(1)); }
    void flag(uint8_t& v) { v = static_cast<uint8_t>(get(1)); check(v <= 1); }
    void flag(bool& v) { uint8_t b = static_cast<uint8_t>(get(1)); check(b <= 1); v = b == 1; }
    void i8(int8_t& v) { v = static_cast<int8_t>(get(1)); }
    void u16(uint16_t& v) { v = static_cast<uint16_t>(get(2)); }
    void i16(int16_t& v) { v = static_cast<int16_t>(static_cast<uint16_t>(get(2))); }
    void u32(uint32_t& v) { v = static_cast<uint32_t>(get(4)); }
    void i32(int32_t& v) { v = static_cast<int32_t>(static_cast<uint32_t>(get(4))); }
    void f32(float& v) { uint32_t b = static_cast<uint32_t>(get(4)); std::memcpy(&v, &b, 4); check(std::isfinite(v)); }
    void f64(double& v) { uint64_t b = get(8); std::memcpy(&v, &b, 8); check(std::isfinite(v)); }
    void bytes(uint8_t* p, size_t n) {
        if (static_cast<size_t>(end - cur) < n) { ok = false; cur = end; return; }
        std::memcpy(p, cur, n);
        cur += n;
    }
    void check(bool condition) { if (!condition) ok = false; }
    bool valid() const { return ok; }
    size_t remaining() const { return static_cast<size_t>(end - cur); }
    static constexpr bool reading = true;

private:
    const uint8_t* cur;
    const uint8_t* end;
    bool ok = true;

    uint64_t get(int n) {
        if (end - cur < n) { ok = false; cur = end; return 0; }
        uint64_t v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(cur[i]) << (8 * i);
        cur += n;
        return v;
    }
};
