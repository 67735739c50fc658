// A small text window for the end-to-end tests: whatever is typed or pasted into it is written to the
// file named by its first argument, whole, after every change.

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QSaveFile>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    const QString outputPath = QString::fromLocal8Bit(argv[1]);

    QPlainTextEdit editor;
    editor.setWindowTitle(QStringLiteral("Tulvo paste target"));
    QObject::connect(&editor, &QPlainTextEdit::textChanged, [&] {
        QSaveFile file(outputPath);
        if (!file.open(QIODevice::WriteOnly)) return;
        file.write(editor.toPlainText().toUtf8());
        file.commit();
    });
    editor.resize(400, 200);
    editor.show();
    return app.exec();
}
