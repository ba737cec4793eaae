#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The fonts a card template may name. Their files come from the document editor's catalogue, loaded once
// per run; nothing is fetched.
namespace cartes {
// The families the template editor offers after the default, in its order.
const QStringList& policesModeles();

// The screen family of a template font: empty (the default font) for an empty name, a name outside the list
// (letter case counts) or a family whose regular file cannot be loaded.
QString familleEcran(const QString& famille);

// The PDF faces of a template font. A face that cannot be loaded is Liberation Sans, so a pair is complete.
struct PolicesPdfModele {
  QString normale;
  QString grasse;
};
// None for a name outside the list.
std::optional<PolicesPdfModele> pdfFontPair(const QString& famille);
// None for the empty name or no pair. A theme sets every text: italics come out upright in the regular face.
std::optional<PolicesPdfModele> pdfFontTheme(const QString& famille);
}  // namespace cartes
