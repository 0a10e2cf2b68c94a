// Files of fixed-length records, read and written through a record buffer
// that fields of text are bound to.
#pragma once

#include <stdint.h>

#include "base/text.h"

// A text variable bound to a place in a file's record buffer. It names its
// file and offset, not an address, so it holds wherever the buffer moves.
// It is bound to one opening of the file: once that file is closed it reads
// as an empty text, even after the number is opened again.
struct RecordField {
    uint8_t file_number;  // 0: not bound to a file, reads as empty text
    uint16_t offset;
    uint16_t width;
    uint16_t opening;  // the mark of the opening it is bound to
};

struct FieldBinding {
    int16_t width;
    RecordField* field;
};

// As at program load: no file open.
void record_files_start();
// From the critical-error handler: a close that DOS abandoned is given up.
void release_interrupted();

void open_record_file(TextView name, int16_t file_number, int16_t record_length);
void bind_fields(int16_t file_number, const FieldBinding* bindings, uint8_t count);
void get_record(int16_t file_number, int32_t record);
void put_record(int16_t file_number, int32_t record);
void close_all_files();

// The buffer bytes under the field as they stand now; empty when unbound.
TextView field_text(const RecordField& field);
// The left-justified store: the first min(length, width) bytes of source,
// then blanks to the field's width.
void field_store(const RecordField& field, TextView source);
