#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

#include "secteurs/cooperative/rapport_recouvrement.h"

class BlocPdf;

// The members' situation as an A4 landscape document: the firm's header on every page, then one
// table whose amount columns depend on the kind and on the product.
namespace rapportRecouvrement {
struct Entreprise {
  QString nom = QStringLiteral("Entreprise");
  QString adresse;
  QString telephone;
};

// What the user reads for the kind: "Cotisation" for savings in an "ONG".
QString libelle(const QString& type, const QString& secteur);
// "Rapport <label> - <currency> - Tous produits" or " - <product>".
QString titre(const QString& type, const QString& secteur, const QString& devise, const QString& produit);
// The report file's name in the temporary folder, safe whatever the product and currency hold.
QString nomFichier(const QString& type, const QString& devise, const QString& produit);

std::unique_ptr<BlocPdf> _buildDataTable(const Rows& membres, const QString& type,
                                         const QMap<QString, double>& totaux, const QString& produitIu,
                                         bool estCotisation);
QByteArray document(const Donnees& d, const QString& type, const QString& secteur, const QString& devise,
                    const QString& produit, const Entreprise& e, const QDateTime& moment);
// Writes the report file, replacing one of the same name; its path. Fails with an error.
QString _generatePdf(const Donnees& d, const QString& type, const QString& secteur, const QString& devise,
                     const QString& produit, const Entreprise& e);
// Copies the report into the documents' "Quovane" folder as "<nom>.pdf"; the copy's path.
QString _savePdfToAppDirectory(const QString& fichier, const QString& nom);
}  // namespace rapportRecouvrement
