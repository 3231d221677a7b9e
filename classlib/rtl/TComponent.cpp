/*
 * Keeps the ownership tree: a component enters its owner's list when constructed and leaves it
 * when destroyed, and an owner deletes whatever is still listed.
 */
#include "TComponent.h"

#include <algorithm>
#include <strings.h>

TComponent::TComponent(TComponent* owner) : owner_(owner)
{
    if (owner_)
        owner_->Insert(this);
}

TComponent::~TComponent()
{
    // The whole subtree is marked before the first delete, so Destroying() is already true
    // everywhere below.
    BeginDestroy();
    DestroyComponents();
    if (owner_)
        owner_->Remove(this);
}

TComponent* TComponent::FindComponent(const std::string& name) const
{
    for (TComponent* c : components_)
        if (strcasecmp(c->name_.c_str(), name.c_str()) == 0)
            return c;
    return nullptr;
}

void TComponent::BeginDestroy()
{
    destroying_ = true;
    for (TComponent* c : components_)
        c->BeginDestroy();
}

void TComponent::DestroyComponents()
{
    while (!components_.empty()) {
        TComponent* last = components_.back();
        components_.pop_back();
        // Cleared so that the child's destructor does not call Remove() on the list being emptied
        // here.
        last->owner_ = nullptr;
        delete last;
    }
}

void TComponent::Insert(TComponent* component)
{
    components_.push_back(component);
}

void TComponent::Remove(TComponent* component)
{
    components_.erase(std::remove(components_.begin(), components_.end(), component), components_.end());
}
