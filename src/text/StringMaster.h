#pragma once
// One row of the string master: a text key and its text in the five display languages. Read by
// everyone, written only by the CSV loader.
#include <string>

#include "text/MasterBase.h"

class StringMaster : public MasterBase {
public:
    StringMaster() = default;

    const std::string& key() const { return key_; }
    const std::string& ja() const { return ja_; }  // Japanese
    const std::string& en() const { return en_; }  // English
    const std::string& tc() const { return tc_; }  // Traditional Chinese
    const std::string& sc() const { return sc_; }  // Simplified Chinese
    const std::string& ko() const { return ko_; }  // Korean

protected:
    void declareFields(Fields& fields) override;

private:
    // A text the table does not give is empty, which reads the same as an empty cell.
    std::string key_, ja_, en_, tc_, sc_, ko_;
};
