#pragma once

//! les nombres d'une réponse du serveur, lus par `lecteurNombre::exiger` : une valeur JSON (`exiger`), la
//! colonne d'une ligne reçue (`champ`) ou les montants d'une ligne reçue d'un coup (`exigerLigne`, qui
//! laisse null ce qui est null). Un texte qui n'est pas un nombre, un objet ou une liste refuse la
//! réponse (« « total » n'est pas un nombre : « abc » »), que l'écran montre au lieu d'un total faux ;
//! null ou vide vaut 0. Les colonnes à exiger d'un produit ou d'une ligne de vente reçus :
//! `nombresVente::colonnesProduit` / `colonnesLigne` (`vente/panier_ventes.h`) ; toute liste du transport
//! passe par `TransportApi::liste`, qui exige déjà ses montants.

#include <QString>
#include <QStringList>
#include <QVariantMap>

class QJsonValue;

namespace nombresRecus {

double exiger(const QJsonValue& v, const QString& champ);
double champ(const QVariantMap& ligne, const char* cle);
// Each of `cles` the row holds becomes its number; a null stays null, as its readers count it.
void exigerLigne(QVariantMap& ligne, const QStringList& cles);

}  // namespace nombresRecus
