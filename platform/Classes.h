// Components, string lists and pointer lists of the class library the tool
// is written against.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

// A component belongs to its owner, which releases it.
class TComponent {
public:
    explicit TComponent(TComponent* owner);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const { return components_.at(index); }

private:
    TComponent* owner_;
    std::string name_;
    std::vector<TComponent*> components_;
};

// A list of byte strings, each line carrying an attached integer.
class TStrings {
public:
    using Object = std::intptr_t;

    virtual ~TStrings() = default;
    virtual int Count() const = 0;
    virtual std::string Get(int index) const = 0;
    virtual Object Objects(int index) const = 0;
    virtual void Insert(int index, const std::string& line, Object object = 0) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    // Replaces every line with the lines (and attached integers) of source.
    virtual void Assign(const TStrings& source);

    int Add(const std::string& line, Object object = 0);
    std::string operator[](int index) const { return Get(index); }

    // Every line followed by CR LF.
    virtual std::string Text() const;
};

// Unsorted, duplicates allowed.
class TStringList : public TStrings {
public:
    int Count() const override { return static_cast<int>(strings_.size()); }
    std::string Get(int index) const override { return strings_.at(static_cast<std::size_t>(index)); }
    Object Objects(int index) const override;
    void Insert(int index, const std::string& line, Object object = 0) override;
    void Delete(int index) override;
    void Clear() override;
    void Assign(const TStrings& source) override;
    std::string Text() const override;

    // Direct access where a copy is not wanted.
    const std::string& Strings(int index) const { return strings_.at(static_cast<std::size_t>(index)); }
    // Every line, in order, for readers that take them all.
    std::span<const std::string> Lines() const { return strings_; }
    void Append(std::string line, Object object = 0);
    void Reserve(int count) { strings_.reserve(static_cast<std::size_t>(count)); }
    void Swap(TStringList& other) noexcept;

private:
    // Lines stand one after another, so that a reader of them all needs no
    // array of its own (a fresh page costs more than reading the lines);
    // attached integers are rare, and take no room until one is not 0.
    std::vector<std::string> strings_;
    std::vector<Object> objects_;  // empty, or one per line
};
// Lists are returned and handed over by value.
static_assert(std::is_nothrow_move_constructible_v<TStringList> && std::is_nothrow_move_assignable_v<TStringList>);

// Calls f(line) for each line of text: CR LF, a lone CR and a lone LF each
// end a line, and a final line break opens no empty line.
template <class F>
void ForEachLine(std::string_view text, F&& f)
{
    using traits = std::char_traits<char>;
    const char* p = text.data();
    const char* const end = p + text.size();
    const char* nl = p - 1;  // next LF, found lazily so lone CRs stay linear
    while (p < end) {
        if (nl < p) {
            nl = traits::find(p, end - p, '\n');
            if (!nl)
                nl = end;
        }
        if (const char* cr = traits::find(p, nl - p, '\r')) {
            f(std::string_view(p, cr - p));
            p = cr + 1;
            if (p == nl && nl != end)
                ++p;  // CR LF is one break
        } else {
            f(std::string_view(p, nl - p));
            p = nl == end ? end : nl + 1;
        }
    }
}

}  // namespace platform
