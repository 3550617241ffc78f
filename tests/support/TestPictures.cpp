/*
 * Makes PNG and JPEG bytes in memory with libpng and libjpeg, and decodes JPEG bytes to learn
 * whether libjpeg complains. Both encoders take their samples from one deterministic function, so
 * the same arguments give the same pixels on each run. writePng and decodeStrictly are left by
 * longjmp on a fatal library error, so the strings and vectors they fill belong to their callers.
 */
#include "support/TestPictures.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace test_pictures {

namespace {

uint8_t sample(int x, int y, int channel) {
    // A gradient with a little deterministic noise.
    uint32_t n = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                 static_cast<uint32_t>(channel) * 83492791u;
    n = (n ^ (n >> 13)) * 0x5bd1e995u;
    // The gradient part is at most 127 and the noise at most 63, so the sum (190 at most) never
    // wraps in a byte. At x = 100, y = 10, channel 0 the gradient is 320 % 256 / 2 = 32.
    return static_cast<uint8_t>((x * 3 + y * 2 + channel * 50) % 256 / 2 + (n >> 24) % 64);
}

}  // namespace

namespace {

// libpng calls this for each piece it writes; the io pointer is the string given to
// png_set_write_fn.
void appendTo(png_structp s, png_bytep data, png_size_t n) {
    static_cast<std::string*>(png_get_io_ptr(s))->append(reinterpret_cast<const char*>(data), n);
}

// Only plain values in the function that calls setjmp: a longjmp back skips no destructor and
// clobbers no local.
bool writePng(std::string* out, png_uint_32 width, png_uint_32 height, const Png* kind, png_color* palette,
              int paletteSize, png_bytep* rows) {
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    // An error in a libpng call below lands here a second time with a nonzero value; the false
    // becomes an exception in png().
    if (setjmp(png_jmpbuf(p))) {
        png_destroy_write_struct(&p, &info);
        return false;
    }
    png_set_write_fn(p, out, appendTo, nullptr);
    png_set_IHDR(p, info, width, height, kind->depth, kind->colorType,
                 kind->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (kind->colorType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(p, info, palette, paletteSize);
    png_write_info(p, info);
    png_write_image(p, rows);
    png_write_end(p, nullptr);
    png_destroy_write_struct(&p, &info);
    return true;
}

}  // namespace

std::string png(int width, int height, const Png& kind) {
    const int channels = kind.colorType == 0 || kind.colorType == 3 ? 1
                         : kind.colorType == 4                      ? 2
                         : kind.colorType == 2                      ? 3
                                                                    : 4;
    // Rounds up to whole bytes, as PNG rows start on a byte: 5 grey pixels of 1 bit need (5 + 7) /
    // 8 = 1 byte, 3 RGB pixels of 16 bits need 18.
    const size_t rowBytes = (static_cast<size_t>(width) * channels * kind.depth + 7) / 8;
    std::vector<std::vector<png_byte>> rows(static_cast<size_t>(height), std::vector<png_byte>(rowBytes));
    for (int y = 0; y < height; ++y)
        for (size_t i = 0; i < rowBytes; ++i) rows[y][i] = sample(static_cast<int>(i), y, 0);
    // These point into rows, which must not change size until writePng is done.
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(r.data());
    // One entry for each index the depth can express (depth 2 gives 4), so the arbitrary bits in
    // the rows never name a missing colour. The cap of 256 is PNG's own; writePng uses the palette
    // for colour type 3 only.
    std::vector<png_color> palette(static_cast<size_t>(1) << std::min(kind.depth, 8));
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = {static_cast<png_byte>(i * 37), static_cast<png_byte>(i * 91),
                      static_cast<png_byte>(i * 11)};
    std::string out;
    if (!writePng(&out, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), &kind,
                  palette.data(), static_cast<int>(palette.size()), pointers.data()))
        throw std::runtime_error("libpng could not write the test picture");
    return out;
}

std::string jpeg(int width, int height, const Jpeg& kind) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    // With a null buffer libjpeg allocates and grows the memory itself. Both variables are final
    // only after jpeg_finish_compress, and destroying the compressor does not free the buffer,
    // hence the std::free.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = kind.grey ? 1 : 3;
    c.in_color_space = kind.grey ? JCS_GRAYSCALE : JCS_RGB;
    // Derives its defaults from the colour space set above and would overwrite the choices made
    // below, so it has to stand between them.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, kind.quality, TRUE);
    if (!kind.grey) {
        // Only the brightness component changes; the two colour ones keep their default 1 x 1, so
        // 2 x 2 here halves the colour resolution both ways.
        c.comp_info[0].h_samp_factor = kind.hSampling;
        c.comp_info[0].v_samp_factor = kind.vSampling;
    }
    c.restart_in_rows = kind.restartRows;
    c.optimize_coding = kind.optimized ? TRUE : FALSE;
    if (kind.progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(width) * c.input_components);
    while (c.next_scanline < c.image_height) {
        const int y = static_cast<int>(c.next_scanline);
        for (int x = 0; x < width; ++x)
            for (int ch = 0; ch < c.input_components; ++ch)
                row[static_cast<size_t>(x) * c.input_components + ch] = sample(x, y, ch);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return out;
}

namespace {

// mgr must stay the first member: the callbacks get a pointer to it and cast that back to the
// whole struct.
struct StrictErrors {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    int warnings = 0;
};

// As writePng: nothing with a destructor here, the row buffer is the caller's.
bool decodeStrictly(const unsigned char* data, unsigned long size, std::vector<JSAMPLE>* row) {
    jpeg_decompress_struct d{};
    StrictErrors err{};
    d.err = jpeg_std_error(&err.mgr);
    // libjpeg's standard handler would end the process, and error_exit must not return, so this
    // one jumps out.
    err.mgr.error_exit = [](j_common_ptr info) {
        std::longjmp(reinterpret_cast<StrictErrors*>(info->err)->jump, 1);
    };
    // Negative levels are warnings, which do not stop decoding; the others are trace messages and
    // are dropped.
    err.mgr.emit_message = [](j_common_ptr info, int level) {
        if (level < 0) ++reinterpret_cast<StrictErrors*>(info->err)->warnings;
    };
    jpeg_create_decompress(&d);
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&d);
        return false;
    }
    jpeg_mem_src(&d, data, size);
    if (jpeg_read_header(&d, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&d);
        return false;
    }
    jpeg_start_decompress(&d);
    row->resize(static_cast<size_t>(d.output_width) * d.output_components);
    // Each row overwrites the last: the pixels do not matter, but all rows must be read for late
    // damage to be noticed.
    while (d.output_scanline < d.output_height) {
        JSAMPROW rows[1] = {row->data()};
        jpeg_read_scanlines(&d, rows, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return err.warnings == 0;
}

}  // namespace

bool libjpegDecodesCleanly(const std::string& bytes) {
    std::vector<JSAMPLE> row;
    return decodeStrictly(reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<unsigned long>(bytes.size()), &row);
}

}  // namespace test_pictures
