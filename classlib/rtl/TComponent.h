#pragma once

#include <string>
#include <vector>

// Base of everything a form owns. An owner destroys what it owns, the last created first.
class TComponent {
public:
    explicit TComponent(TComponent* owner = nullptr);
    virtual ~TComponent();

    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    virtual const char* ClassName() const { return "TComponent"; }

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Component(int index) const { return components_.at(static_cast<size_t>(index)); }
    // Owned component by name, letter case ignored; nullptr when there is none.
    TComponent* FindComponent(const std::string& name) const;

    // Marks this component and everything it owns, before any of them is destroyed.
    void BeginDestroy();
    bool Destroying() const { return destroying_; }

    // True while the stored description is being read into this component.
    bool Loading() const { return loading_; }
    void SetLoading(bool loading) { loading_ = loading; }
    // Called once after the whole stored description has been read.
    virtual void Loaded() { loading_ = false; }

protected:
    // Destroys the owned components, the last created first.
    void DestroyComponents();

private:
    void Insert(TComponent* component);
    void Remove(TComponent* component);

    std::string name_;
    TComponent* owner_;
    std::vector<TComponent*> components_;
    bool destroying_ = false;
    bool loading_ = false;
};
