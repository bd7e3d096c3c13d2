/*
 * Covers the two ways a content type is found: contentTypeByExtension reads the extension of a
 * path, and sniffContentType looks at the first bytes of the data.
 */
#include "content_type.h"

#include <gtest/gtest.h>

namespace korvadelo {
namespace {

using namespace std::string_view_literals;

TEST(ContentType, ByExtension) {
  // Extensions match without regard to case, and only the last component counts, so the dot in
  // carpeta.d is ignored. An unknown or missing extension gives an empty string.
  const std::pair<const char*, const char*> cases[] = {
      {"index.html", "text/html; charset=utf-8"},
      {"ulmacad/editor/app.JS", "text/javascript; charset=utf-8"},
      {"m.mjs", "text/javascript; charset=utf-8"},
      {"estilo.css", "text/css; charset=utf-8"},
      {"datos.json", "application/json"},
      {"icons/icon-192.png", "image/png"},
      {"foto.webp", "image/webp"},
      {"dibujo.svg", "image/svg+xml"},
      {"vendor/dwg/bridge.wasm", "application/wasm"},
      {"a.jpg", "image/jpeg"},
      {"a.gif", "image/gif"},
      {"favicon.ico", "image/vnd.microsoft.icon"},
      {"LICENCIAS/three.txt", "text/plain; charset=utf-8"},
      {"fuente.woff2", "font/woff2"},
      {"sin-extension", ""},
      {"carpeta.d/sin-extension", ""},
      {"raro.xyz", ""},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(contentTypeByExtension(path), type) << path;
}

TEST(ContentType, ByFirstBytes) {
  // Leading whitespace is skipped before looking for markup. Text with no known signature, a UTF-8
  // byte order mark, or no bytes at all counts as plain text, while control bytes give
  // application/octet-stream.
  const std::pair<std::string_view, const char*> cases[] = {
      {"  \n<!DOCTYPE html><html>"sv, "text/html; charset=utf-8"},
      {"<html>"sv, "text/html; charset=utf-8"},
      {"<p>hola</p>"sv, "text/html; charset=utf-8"},
      {"<?xml version=\"1.0\"?>"sv, "text/xml; charset=utf-8"},
      {"\x89PNG\r\n\x1A\n\0\0\0\rIHDR"sv, "image/png"},
      {"\xFF\xD8\xFF\xE0"sv, "image/jpeg"},
      {"GIF89a"sv, "image/gif"},
      {"RIFF\0\0\0\0WEBPVP8 "sv, "image/webp"},
      {"\0asm\x01\0\0\0"sv, "application/wasm"},
      {"wOF2\0\1"sv, "font/woff2"},
      {"%PDF-1.7"sv, "application/pdf"},
      {"PK\x03\x04"sv, "application/zip"},
      {"0\nSECTION\n2\nHEADER\n"sv, "text/plain; charset=utf-8"},
      {"\xEF\xBB\xBFtexto"sv, "text/plain; charset=utf-8"},
      {"\x01\x02\x03binario"sv, "application/octet-stream"},
      {""sv, "text/plain; charset=utf-8"},
  };
  for (const auto& [data, type] : cases) EXPECT_EQ(sniffContentType(data), type) << data;
}

}  // namespace
}  // namespace korvadelo
