#pragma once

//! la valeur d'une ligne en texte (`enTexte::champ`, "" quand elle est nulle ; `champOu` avec un texte par
//! défaut quand elle est vide ; `lisible` pour ce qu'un champ montre, un réel à 15 chiffres au plus ;
//! `reel` pour un réel dans l'écriture du serveur, « 15000.0 » ; `formulaire` pour une valeur postée dans
//! un formulaire, « null », « true », « 12.0 ») ; `serveur::texte` (`core/serveur_client.h`) pour une
//! valeur JSON reçue, `texteOu` avec un défaut quand elle est nulle ou absente.

#include <QString>
#include <QVariantMap>

// The two ways the system writes a value as text, for the server, the logs and the fields.
namespace enTexte {
// A stored or received value: its text, "" when it is null or missing.
QString valeur(const QVariant& v);
// The value of a row's column, the same way.
QString champ(const QVariantMap& ligne, const char* cle);
QString champ(const QVariantMap& ligne, const QString& cle);
// The same, `defaut` when that text is empty: a setting or a currency the row may leave blank.
QString champOu(const QVariantMap& ligne, const char* cle, const QString& defaut);
// A stored value as a field or a label shows it: a real with at most 15 significant digits (a
// computed sum keeps no binary tail), any other value as `valeur`.
QString lisible(const QVariant& v);
// A row's column the same way, `defaut` when that text is empty.
QString lisible(const QVariantMap& ligne, const char* cle, const QString& defaut = {});
// A real as the server reads numbers: the shortest text that reads back, with a point, a whole
// number keeping ".0" (12.0, 0.5, -3.0); "null" when not finite.
QString decimal(double d);
// A stored real in that writing ("15000.0", "2.5"), a text that reads as a number too; `siNul` for
// null, any other text as it is.
QString reel(const QVariant& v, const QString& siNul = {});
// A value as a form post carries it: a real as the JSON writer writes it ("12.0"), a flag as
// "true"/"false", `siNul` for null, anything else as its text.
QString formulaire(const QVariant& v, const QString& siNul = QStringLiteral("null"));
}  // namespace enTexte
