/** Loads the compiled module from this folder; later calls share the loaded module. */
export default function init(): Promise<unknown>;
export const MAX_INPUT_BYTES: number;
/** DWG bytes → DXF text in UTF-8. Throws an Error with a Spanish message. */
export function dwg_to_dxf(bytes: Uint8Array): Uint8Array;
/** DWG bytes → DXF text of whatever could be read. */
export function dwg_to_dxf_failsafe(bytes: Uint8Array): Uint8Array;
/** DXF text in UTF-8 → DWG AC1032 bytes. */
export function dxf_to_dwg(bytes: Uint8Array): Uint8Array;
