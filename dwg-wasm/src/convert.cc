/*
 * Runs the three browser-bridge entry points. Each checks the input size, runs the reader or
 * writer, and turns any DwgError or allocation failure into one DwgError whose Spanish prefix
 * names the step that failed. The two DWG reads pass the same lenient flag to read_sections and
 * read_drawing. The failsafe read also checks the release first and rejects a result with no
 * model- or paper-space entities. dxf_to_dwg parses the text into a WDrawing, writes it, and
 * requires the output to start with "AC1032".
 */
#include "convert.h"

#include "container.h"
#include "drawing.h"
#include "dwg_error.h"
#include "dwg_writer.h"

namespace dwg {

namespace {

// Both limits are inclusive: 6 bytes and exactly 104857600 bytes pass, while 5 bytes or 104857601
// bytes throw before any parsing.
void check_size(size_t size) {
  if (size < kMinDwgBytes) throw DwgError("El archivo DWG es demasiado pequeño");
  if (size > kMaxInputBytes) throw DwgError("El DWG supera el límite de 100 MB");
}

}  // namespace

std::string dwg_to_dxf(const uint8_t* data, size_t size) {
  check_size(size);
  Drawing drawing;
  try {
    drawing = read_drawing(read_sections(data, size, false), false);
  } catch (const DwgError& e) {
    throw DwgError(std::string("No se pudo leer el DWG: ") + e.what());
  } catch (const std::bad_alloc&) {
    throw DwgError("No se pudo leer el DWG: memoria insuficiente");
  }
  return write_dxf(drawing);
}

std::string dwg_to_dxf_failsafe(const uint8_t* data, size_t size) {
  check_size(size);
  try {
    // Checking the release on its own gives an unknown header its own message instead of the "La
    // recuperación parcial" prefix.
    release_of(data, size);
  } catch (const DwgError&) {
    throw DwgError("El archivo no tiene una cabecera DWG compatible");
  }
  Drawing drawing;
  try {
    drawing = read_drawing(read_sections(data, size, true), true);
  } catch (const DwgError& e) {
    throw DwgError(std::string("La recuperación parcial del DWG falló: ") + e.what());
  } catch (const std::bad_alloc&) {
    throw DwgError("La recuperación parcial del DWG falló: memoria insuficiente");
  }
  // Entities inside block definitions are not counted, so a recovery that only found block
  // contents is still rejected.
  if (space_entity_count(drawing) == 0)
    throw DwgError(
        "La recuperación no encontró entidades CAD editables; se conservó el dibujo original");
  return write_dxf(drawing);
}

std::vector<uint8_t> dxf_to_dwg(const uint8_t* data, size_t size) {
  if (size == 0) throw DwgError("El DXF está vacío");
  if (size > kMaxInputBytes) throw DwgError("El DXF supera el límite de 100 MB");
  WDrawing drawing;
  try {
    drawing = parse_dxf(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const DwgError& e) {
    throw DwgError(std::string("No se pudo leer el DXF: ") + e.what());
  } catch (const std::bad_alloc&) {
    throw DwgError("No se pudo leer el DXF: memoria insuficiente");
  }
  std::vector<uint8_t> out;
  try {
    out = write_dwg(drawing);
  } catch (const DwgError& e) {
    throw DwgError(std::string("No se pudo escribir DWG: ") + e.what());
  } catch (const std::bad_alloc&) {
    throw DwgError("No se pudo escribir DWG: memoria insuficiente");
  }
  if (out.size() < 6 || std::string(out.begin(), out.begin() + 6) != "AC1032")
    throw DwgError("El escritor no produjo una cabecera DWG AC1032 válida");
  return out;
}

}  // namespace dwg
