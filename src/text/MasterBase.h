#pragma once
// Base of every master-data record. A record type names its fields once, in declareFields(), and the
// CSV loader fills them from the columns of the same name. The fields stay private to the record
// type: only the loader, through this base, writes them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// An exact base-10 number: value = mantissa / 10^scale. "12.50" keeps its scale of 2, as money and
// rates in master data are written.
class Decimal {
public:
    static constexpr int MAX_SCALE = 28;

    Decimal() = default;
    Decimal(int64_t mantissa, int scale);

    // Surrounding white space, an optional leading sign, digits with an optional point and more
    // digits (at least one digit in all). No exponent, no group separators. Absent when the text is
    // not such a number or does not fit in 18 significant digits.
    static std::optional<Decimal> parse(std::string_view text);

    int64_t mantissa() const { return mantissa_; }
    int scale() const { return scale_; }
    double toDouble() const;
    // Written back with its own scale: "-3", "12.50", "0.05".
    std::string toString() const;

    // Equal values compare equal whatever their scale (12.5 == 12.50).
    friend bool operator==(const Decimal& a, const Decimal& b);

private:
    int64_t mantissa_ = 0;
    int scale_ = 0;
};

class MasterBase {
public:
    // Column name to cell text, in header order.
    using Params = std::vector<std::pair<std::string, std::string>>;

    virtual ~MasterBase() = default;

    // Sets every named field from `param`, in order. Columns that name no field are ignored. Answers
    // false and describes the fault in `error` when a cell does not parse as its field's number type;
    // fields set before that cell keep their new values.
    bool Load(const Params& param, std::string& error);

protected:
    MasterBase() = default;
    MasterBase(const MasterBase&) = default;
    MasterBase& operator=(const MasterBase&) = default;

    // Handed to declareFields(): each call names one field of the record. The types below are the
    // only ones the loader fills.
    class Fields {
    public:
        void field(std::string_view name, int32_t& value) { offer(name, &value); }
        void field(std::string_view name, std::string& value) { offer(name, &value); }
        void field(std::string_view name, double& value) { offer(name, &value); }
        void field(std::string_view name, float& value) { offer(name, &value); }
        void field(std::string_view name, Decimal& value) { offer(name, &value); }
        void field(std::string_view name, bool& value) { offer(name, &value); }

    private:
        friend class MasterBase;
        using Target = std::variant<std::monostate, int32_t*, std::string*, double*, float*, Decimal*, bool*>;

        explicit Fields(std::string_view wanted) : wanted_(wanted) {}
        template <typename V>
        void offer(std::string_view name, V* value) {
            if (target_.index() == 0 && name == wanted_) target_ = value;
        }

        std::string_view wanted_;
        Target target_;
    };

    // Names every field of the record: `fields.field("key", key_);` and so on. Called afresh for each
    // cell, so copies of a record are safe.
    virtual void declareFields(Fields& fields) = 0;

private:
    // One cell into the field named exactly `key`; nothing when there is no such field.
    bool SetField(std::string_view key, std::string_view value, std::string& error);
};
