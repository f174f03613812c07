// Dialog plug-in: native open, save and message dialogs, shown window-modal over the window
// that asked and answered when the user closes them. Files and folders picked for opening are
// added to the read scope; a folder with its direct entries only.

#include <QFileDialog>
#include <QJsonArray>
#include <QMessageBox>

#include "bridge/operation_registry.hpp"

namespace merid::host {

namespace {

// Builds the filter string that QFileDialog expects. A filter named Images with the extensions png
// and jpg becomes "Images (*.png *.jpg)", and several filters are joined with ";;".
QString name_filters(const QJsonArray& filters) {
    QStringList out;
    for (const QJsonValue& filter : filters) {
        QStringList patterns;
        for (const QJsonValue& extension : filter[QStringLiteral("extensions")].toArray()) {
            patterns.push_back(QStringLiteral("*.") + extension.toString());
        }
        // A filter without extensions is dropped, since it would offer an entry with no pattern.
        // Values that are not objects end up here too.
        if (patterns.isEmpty()) continue;
        out.push_back(QStringLiteral("%1 (%2)").arg(filter[QStringLiteral("name")].toString(),
                                                    patterns.join(QLatin1Char(' '))));
    }
    return out.join(QStringLiteral(";;"));
}

// Shared setup for the open and save dialogs. The caller still has to set the modes, connect
// finished and call open().
QFileDialog* file_dialog(const QJsonObject& args, QWidget* parent) {
    auto* dialog = new QFileDialog(parent, args.value(QStringLiteral("title")).toString(),
                                   args.value(QStringLiteral("default_path")).toString());
    dialog->setAttribute(Qt::WA_DeleteOnClose);  // the window owns it until it closes
    const QString filters = name_filters(args.value(QStringLiteral("filters")).toArray());
    // Without usable filters the dialog keeps its default, which shows all files.
    if (!filters.isEmpty()) dialog->setNameFilter(filters);
    return dialog;
}

// Returns as soon as the dialog is shown; the finished handler settles the call later. The page
// receives an array when it asked for multiple, a single path otherwise, and null when the user
// cancels.
void open(const QJsonObject& args, SettlementPtr settlement, PluginHost& host) {
    QFileDialog* dialog = file_dialog(args, host.window);
    const bool directory = args.value(QStringLiteral("directory")).toBool();
    const bool multiple = args.value(QStringLiteral("multiple")).toBool();
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // A folder request takes precedence over multiple. With both set, one folder is picked and
    // still returned as an array, because the reply's shape depends on multiple alone.
    dialog->setFileMode(directory  ? QFileDialog::Directory
                        : multiple ? QFileDialog::ExistingFiles
                                   : QFileDialog::ExistingFile);
    if (directory) dialog->setOption(QFileDialog::ShowDirsOnly);
    // The handler captures the scope's own address, so it does not depend on the PluginHost
    // reference after this function returns.
    ReadScope* scope = &host.scope;
    QObject::connect(dialog, &QFileDialog::finished, dialog,
                     [dialog, settlement, scope, directory, multiple](int result) {
                         // Cancelling is an ordinary outcome, so it resolves with null instead of
                         // rejecting.
                         if (result != QDialog::Accepted) {
                             settlement->resolve(QJsonValue::Null);
                             return;
                         }
                         const QStringList picked = dialog->selectedFiles();
                         // Grants come before the reply, so the page can read a picked path as
                         // soon as it learns of it.
                         for (const QString& path : picked) {
                             if (directory)
                                 scope->grant_picked_folder(path);
                             else
                                 scope->grant_picked_file(path);
                         }
                         if (multiple)
                             settlement->resolve(QJsonArray::fromStringList(picked));
                         else if (picked.size() == 1)
                             settlement->resolve(picked.front());
                         else
                             settlement->resolve(QJsonValue::Null);
                     });
    dialog->open();
}

// Only asks for a path: nothing is written, and unlike open it adds nothing to the read scope. The
// page receives the path, or null on cancel.
void save(const QJsonObject& args, SettlementPtr settlement, PluginHost& host) {
    QFileDialog* dialog = file_dialog(args, host.window);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The dialog is also the connection's context object, so the handler cannot run after the
    // dialog pointer it captured has been destroyed.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, settlement](int result) {
        const QStringList picked = dialog->selectedFiles();
        if (result == QDialog::Accepted && picked.size() == 1)
            settlement->resolve(picked.front());
        else
            settlement->resolve(QJsonValue::Null);
    });
    dialog->open();
}

// Shows a box with a single OK button. Kinds other than "error" and "warning", including an absent
// one, get the information icon.
void message(const QJsonObject& args, SettlementPtr settlement, PluginHost& host) {
    const QString kind = args.value(QStringLiteral("kind")).toString();
    const auto icon = kind == QLatin1String("error")     ? QMessageBox::Critical
                      : kind == QLatin1String("warning") ? QMessageBox::Warning
                                                         : QMessageBox::Information;
    auto* box = new QMessageBox(icon, args.value(QStringLiteral("title")).toString(),
                                args.value(QStringLiteral("message")).toString(), QMessageBox::Ok,
                                host.window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The default format detects rich text by itself; plain text shows any markup in the page's
    // message literally.
    box->setTextFormat(Qt::PlainText);
    // Every way of closing the box gives the same null reply, so the page learns only that it was
    // closed.
    QObject::connect(box, &QMessageBox::finished, box,
                     [settlement](int) { settlement->resolve(QJsonValue::Null); });
    box->open();
}

// The operations keep a pointer to the host, so the PluginHost must outlive the registry entries
// that are added here.
void install(OperationRegistry& registry, PluginHost& host) {
    PluginHost* target = &host;
    registry.add("dialog.open", [target](const QJsonObject& args, SettlementPtr settlement) {
        open(args, std::move(settlement), *target);
    });
    registry.add("dialog.save", [target](const QJsonObject& args, SettlementPtr settlement) {
        save(args, std::move(settlement), *target);
    });
    registry.add("dialog.message", [target](const QJsonObject& args, SettlementPtr settlement) {
        message(args, std::move(settlement), *target);
    });
}

}  // namespace

Plugin dialog_plugin() {
    return {"dialog", &install};
}

}  // namespace merid::host
