#include "Classes.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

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
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        (*it)->owner_ = nullptr;
        delete *it;
    }
    if (owner_) {
        auto& siblings = owner_->components_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

void TStrings::Assign(const TStrings& source)
{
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
    for (const auto& item : items_)
        size += item.first.size() + 2;
    std::string text;
    text.reserve(size);
    for (const auto& item : items_) {
        text += item.first;
        text += "\r\n";
    }
    return text;
}

void TStringList::Insert(int index, const std::string& line, Object object)
{
    if (index < 0 || index > Count())
        throw std::out_of_range("TStringList::Insert");
    items_.insert(items_.begin() + index, {line, object});
}

void TStringList::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("TStringList::Delete");
    items_.erase(items_.begin() + index);
}

void TStringList::Assign(const TStrings& source)
{
    if (&source == this)
        return;
    if (auto list = dynamic_cast<const TStringList*>(&source)) {
        items_ = list->items_;
        return;
    }
    // Counted once, and room made once, whatever the source's kind.
    const int count = source.Count();
    std::vector<std::pair<std::string, Object>> items;
    items.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        items.emplace_back(source.Get(i), source.Objects(i));
    items_.swap(items);
}

}  // namespace platform
