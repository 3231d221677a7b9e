/*
 * Links one dataset to its views: the source enters itself in the dataset's sources_ list and
 * passes active-state changes and scrolls on to the registered links, which it does not own.
 */
#include "TDataSource.h"

#include "TDataSet.h"

#include <algorithm>

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource()
{
    SetDataSet(nullptr);
    // The member list is emptied before the links are told, so a RemoveLink call from
    // SourceDestroyed finds nothing to erase and the loop runs on its copy.
    const auto links = links_;
    links_.clear();
    for (TDataLink* link : links)
        link->SourceDestroyed();
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == dataSet_)
        return;
    if (dataSet_) {
        auto& v = dataSet_->sources_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    dataSet_ = dataSet;
    if (dataSet_)
        dataSet_->sources_.push_back(this);
    ActiveChanged();
}

void TDataSource::AddLink(TDataLink* link)
{
    links_.push_back(link);
}

void TDataSource::RemoveLink(TDataLink* link)
{
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}

void TDataSource::ActiveChanged()
{
    // A view may remove itself while being told.
    const auto links = links_;
    for (TDataLink* link : links)
        link->ActiveChanged();
}

void TDataSource::DataSetScrolled()
{
    const auto links = links_;
    for (TDataLink* link : links)
        link->DataSetScrolled();
}
