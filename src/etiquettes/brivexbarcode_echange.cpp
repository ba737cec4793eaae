#include "etiquettes/brivexbarcode_echange.h"

#include <QDateTime>

#include "core/connexion_sqlite.h"
#include "etiquettes/brivexbarcode_service.h"
#include "tableur/export_excel_service.h"

namespace brx_echange {

BilanImport importer(LignesTableur lignes, const QString& deviseProfil) {
  if (!lignes.isEmpty()) {
    const QString entete = lignes.first().join(QLatin1Char(' ')).toLower();
    if (entete.contains(QLatin1String("nom")) || entete.contains(QLatin1String("produit")) ||
        entete.contains(QLatin1String("prix")))
      lignes.removeFirst();
  }
  auto& svc = BrivexBareCodeService::instance();
  BilanImport b;
  for (const QStringList& l : std::as_const(lignes)) {
    const auto cellule = [&l](int i) { return i < l.size() ? l.at(i).trimmed() : QString(); };
    const QString nom = cellule(0);
    if (nom.isEmpty()) {
      ++b.ignores;
      continue;
    }
    QString code = cellule(3);
    if (code.isEmpty()) code = BrivexBareCodeService::genererEan13();
    code = code.left(13);
    const QString devise = cellule(2);
    const Row carte{{QStringLiteral("nom"), nom},
                    {QStringLiteral("prix"), cellule(1).replace(QLatin1Char(','), QLatin1Char('.'))},
                    {QStringLiteral("devise"), devise.isEmpty() ? deviseProfil : devise},
                    {QStringLiteral("code"), code},
                    {QStringLiteral("categorie"), cellule(4)},
                    {QStringLiteral("unite"), cellule(5)},
                    {QStringLiteral("reference"), cellule(6)},
                    {QStringLiteral("description"), cellule(7)},
                    {QStringLiteral("type_code"), QStringLiteral("barres")}};
    const Rows trouve = svc.base().rawQuery(
        QStringLiteral("SELECT id FROM brx_produits WHERE TRIM(code) = ? ORDER BY id ASC LIMIT 1"), {code});
    if (trouve.isEmpty()) {
      svc.enregistrer(carte);
      ++b.ajoutes;
    } else {
      svc.modifier(trouve.first().value(QStringLiteral("id")).toLongLong(), carte);
      ++b.misAJour;
    }
  }
  return b;
}

QString message(const BilanImport& b) {
  QString m = QStringLiteral("Import terminé : %1 ajouté(s), %2 mis à jour").arg(b.ajoutes).arg(b.misAJour);
  if (b.ignores > 0) m += QStringLiteral(", %1 ligne(s) sans nom ignorée(s)").arg(b.ignores);
  return m + QLatin1Char('.');
}

QString _dateLisible(const QString& texte) {
  const QDateTime d = QDateTime::fromString(texte.trimmed(), Qt::ISODateWithMs);
  if (d.isValid()) return d.toString(QStringLiteral("dd/MM/yyyy"));
  const QDate jour = QDate::fromString(texte.trimmed().left(10), Qt::ISODate);
  return jour.isValid() && texte.trimmed().size() <= 10 ? jour.toString(QStringLiteral("dd/MM/yyyy")) : texte;
}

LignesTableur lignesExcel(const Rows& cartes) {
  LignesTableur t{{QStringLiteral("N"), QStringLiteral("Nom"), QStringLiteral("Code"),
                   QStringLiteral("Type de code"), QStringLiteral("Prix"), QStringLiteral("Devise"),
                   QStringLiteral("Catégorie"), QStringLiteral("Unité"), QStringLiteral("Référence"),
                   QStringLiteral("Description"), QStringLiteral("Créé le")}};
  int n = 0;
  for (const Row& c : cartes) {
    const auto v = [&c](const char* cle) { return c.value(QLatin1String(cle)).toString(); };
    bool ok = false;
    const double prix = v("prix").toDouble(&ok);
    t.append({QString::number(++n), v("nom"), v("code"),
              v("type_code") == QLatin1String("qr") ? QStringLiteral("QR") : QStringLiteral("Code-barres"),
              ok ? ExportExcelService::nombre(prix, 2) : QString(), v("devise"), v("categorie"), v("unite"),
              v("reference"), v("description"), _dateLisible(v("cree_le"))});
  }
  return t;
}

}  // namespace brx_echange
