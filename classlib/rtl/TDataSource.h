#pragma once

#include "TComponent.h"

#include <vector>

class TDataSet;

// What a view implements to follow a dataset through a data source.
class TDataLink {
public:
    virtual ~TDataLink() = default;
    virtual void ActiveChanged() {}
    virtual void DataSetScrolled() {}
    // The source is being destroyed: the view must forget it.
    virtual void SourceDestroyed() {}
};

class TDataSource : public TComponent {
public:
    explicit TDataSource(TComponent* owner);
    ~TDataSource() override;

    const char* ClassName() const override { return "TDataSource"; }

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);

    void AddLink(TDataLink* link);
    void RemoveLink(TDataLink* link);

private:
    friend class TDataSet;
    void ActiveChanged();
    void DataSetScrolled();

    TDataSet* dataSet_ = nullptr;
    std::vector<TDataLink*> links_;
};
