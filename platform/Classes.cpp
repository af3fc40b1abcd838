/*
 * Keeps two structures consistent: a tree of components, where an owner deletes what it owns, and
 * lists of strings, where a line may carry an integer. A component joins its owner's list when
 * made and leaves it when destroyed, so either may go first. TStrings builds its operations from
 * the virtual calls of a derived list, while TStringList works on its two vectors directly:
 * objects_ stays empty until a nonzero integer arrives, then keeps one entry per line through
 * insertions and removals.
 */
#include "Classes.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

// The owner will delete this component, so it must come from new unless it is destroyed before its
// owner.
TComponent::TComponent(TComponent* owner) : owner_(owner)
{
    if (owner_)
        owner_->components_.push_back(this);
}

TComponent::~TComponent()
{
    // Children may remove themselves while we go, so take the list first.
    std::vector<TComponent*> owned;
    owned.swap(components_);
    // Latest first. Clearing owner_ keeps a child's destructor from searching this component's
    // list.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        (*it)->owner_ = nullptr;
        delete *it;
    }
    // A component deleted on its own must leave its owner's list, or the owner would delete it
    // again.
    if (owner_) {
        auto& siblings = owner_->components_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

void TStrings::Assign(const TStrings& source)
{
    // Clear would empty the source as well.
    if (&source == this)
        return;
    Clear();
    for (int i = 0; i < source.Count(); ++i)
        Insert(Count(), source.Get(i), source.Objects(i));
}

int TStrings::Add(const std::string& line, Object object)
{
    const int index = Count();
    Insert(index, line, object);
    return index;
}

std::string TStrings::Text() const
{
    std::string text;
    for (int i = 0; i < Count(); ++i) {
        text += Get(i);
        text += "\r\n";
    }
    return text;
}

// Sized first, so the text is built without regrowing or copying a line.
std::string TStringList::Text() const
{
    std::size_t size = 0;
    for (const std::string& line : strings_)
        size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const std::string& line : strings_) {
        text += line;
        text += "\r\n";
    }
    return text;
}

TStrings::Object TStringList::Objects(int index) const
{
    const std::size_t at = static_cast<std::size_t>(index);
    if (index < 0 || at >= strings_.size())
        throw std::out_of_range("TStringList::Objects");
    return objects_.empty() ? 0 : objects_[at];
}

void TStringList::Insert(int index, const std::string& line, Object object)
{
    if (index < 0 || index > Count())
        throw std::out_of_range("TStringList::Insert");
    const auto at = static_cast<std::ptrdiff_t>(index);
    // The first nonzero integer gives the lines already there zeros: inserting 7 at index 1 among
    // three such lines makes 0, 7, 0, 0.
    if (object != 0 || !objects_.empty()) {
        objects_.resize(strings_.size());  // all 0 when there were none
        objects_.insert(objects_.begin() + at, object);
    }
    // If the line cannot be added, its integer comes back out, so the two vectors keep matching
    // lengths.
    try {
        strings_.insert(strings_.begin() + at, line);
    } catch (...) {
        if (!objects_.empty())
            objects_.erase(objects_.begin() + at);
        throw;
    }
}

void TStringList::Append(std::string line, Object object)
{
    if (object != 0 || !objects_.empty()) {
        objects_.resize(strings_.size());
        objects_.push_back(object);
    }
    try {
        strings_.push_back(std::move(line));
    } catch (...) {
        if (!objects_.empty())
            objects_.pop_back();
        throw;
    }
}

void TStringList::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("TStringList::Delete");
    const auto at = static_cast<std::ptrdiff_t>(index);
    strings_.erase(strings_.begin() + at);
    if (!objects_.empty())
        objects_.erase(objects_.begin() + at);
}

void TStringList::Clear()
{
    strings_.clear();
    objects_.clear();
}

void TStringList::Swap(TStringList& other) noexcept
{
    strings_.swap(other.strings_);
    objects_.swap(other.objects_);
}

void TStringList::Assign(const TStrings& source)
{
    if (&source == this)
        return;
    // The copies are complete before the swap, so a failed allocation leaves this list as it was.
    if (auto list = dynamic_cast<const TStringList*>(&source)) {
        std::vector<std::string> strings = list->strings_;
        std::vector<Object> objects = list->objects_;
        strings_.swap(strings);
        objects_.swap(objects);
        return;
    }
    // Counted once, and room made once, whatever the source's kind.
    const int count = source.Count();
    std::vector<std::string> strings;
    std::vector<Object> objects;
    strings.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        strings.push_back(source.Get(i));
        // Integers 0, 0, 5 store nothing for two lines, then two zeros and the 5.
        if (const Object object = source.Objects(i); object != 0 || !objects.empty()) {
            objects.resize(strings.size() - 1);
            objects.push_back(object);
        }
    }
    if (!objects.empty())
        objects.resize(strings.size());
    strings_.swap(strings);
    objects_.swap(objects);
}

}  // namespace platform
