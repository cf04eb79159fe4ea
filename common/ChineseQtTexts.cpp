/*
 * Installs Qt's Simplified Chinese translation once per application object, marking the translator
 * by object name so later calls find it and return; the start-up variant also makes Chinese the
 * default locale.
 */
#include "common/ChineseQtTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qw {

namespace {
const QString kTranslatorName = QStringLiteral("ChineseQtTexts");
}

void InstallChineseQtTexts()
{
    QCoreApplication* app = QCoreApplication::instance();
    // No application object yet means nothing is installed.
    if (!app || app->findChild<QTranslator*>(kTranslatorName, Qt::FindDirectChildrenOnly))
        return;
    auto* translator = new QTranslator(app);
    translator->setObjectName(kTranslatorName);
    if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

void UseChineseQtTexts()
{
    InstallChineseQtTexts();
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

}  // namespace qw
