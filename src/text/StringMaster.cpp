/*
 * Ties each column name of the string table to the member it fills.
 */
#include "text/StringMaster.h"

void StringMaster::declareFields(Fields& fields) {
    fields.field("key", key_);
    fields.field("ja", ja_);
    fields.field("en", en_);
    fields.field("tc", tc_);
    fields.field("sc", sc_);
    fields.field("ko", ko_);
}
