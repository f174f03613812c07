#pragma once

#include <QJsonObject>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "bridge/read_scope.hpp"
#include "bridge/settlement.hpp"

namespace merid::host {

// An operation the page can call: it receives the call's arguments (for scoped operations
// "path" already resolved and checked) and settles the call, at once or later.
using Operation = std::function<void(const QJsonObject& args, SettlementPtr settlement)>;

class OperationRegistry {
public:
    void add(std::string name, Operation operation) {
        operations_[std::move(name)] = std::move(operation);
    }

    const Operation* find(std::string_view name) const {
        const auto it = operations_.find(name);
        return it == operations_.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, Operation, std::less<>> operations_;
};

// What plug-ins may use: the window their dialogs belong to and the read scope they extend.
struct PluginHost {
    QWidget* window;
    ReadScope& scope;
};

// A native plug-in: a name and the operations it adds.
struct Plugin {
    std::string_view name;
    void (*install)(OperationRegistry& registry, PluginHost& host);
};

Plugin fs_plugin();
Plugin dialog_plugin();
Plugin shell_plugin();

}  // namespace merid::host
