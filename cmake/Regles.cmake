# The source rules that hold over the whole tree, registered here and nowhere else. Each rule is a
# script cmake/Regle<Nom>.cmake run on the sources (test regle_<nom>) and its trial
# cmake/Regle<Nom>Essai.cmake, which writes the cases the rule must refuse into a scratch folder and
# checks that it refuses each (test regle_<nom>_essai). Included once, after every domain and the
# application are declared: the layers' rule reads what they declared.
if(NOT MERUVA_TESTS)
  return()
endif()

# meruva_regle(<nom> <Nom> [<-Dvariable=valeur>...]): the rule and its trial; the extra definitions
# go to both scripts.
function(meruva_regle nom script)
  add_test(NAME regle_${nom}
           COMMAND ${CMAKE_COMMAND} -DRACINE=${PROJECT_SOURCE_DIR} ${ARGN}
                   -P ${PROJECT_SOURCE_DIR}/cmake/Regle${script}.cmake)
  add_test(NAME regle_${nom}_essai
           COMMAND ${CMAKE_COMMAND} -DDOSSIER=${CMAKE_BINARY_DIR}/regles/${nom} ${ARGN}
                   -P ${PROJECT_SOURCE_DIR}/cmake/Regle${script}Essai.cmake)
endfunction()

# What the layers' rule checks the sources against: each domain's folder and the domains it links, in
# the order they were added, and the headers of Qt's widget modules as installed, which core and the
# services never include.
function(meruva_regles_couches domaines widgets)
  get_property(cibles GLOBAL PROPERTY MERUVA_DOMAINES)
  list(APPEND cibles meruva_app)
  set(noms "")
  foreach(c IN LISTS cibles)
    string(REGEX REPLACE "^meruva_" "" n ${c})
    list(APPEND noms ${n})
  endforeach()
  set(texte "set(couches_domaines \"${noms}\")\n")
  foreach(c IN LISTS cibles)
    string(REGEX REPLACE "^meruva_" "" n ${c})
    get_target_property(dossier ${c} SOURCE_DIR)
    file(RELATIVE_PATH dossier ${PROJECT_SOURCE_DIR}/src ${dossier})
    get_target_property(liens ${c} LINK_LIBRARIES)
    set(usages "")
    foreach(l IN LISTS liens)
      if(l IN_LIST cibles)
        string(REGEX REPLACE "^meruva_" "" u ${l})
        list(APPEND usages ${u})
      endif()
    endforeach()
    string(APPEND texte "set(couches_dossier_${n} \"${dossier}\")\nset(couches_usages_${n} \"${usages}\")\n")
  endforeach()
  file(CONFIGURE OUTPUT ${domaines} CONTENT "${texte}" @ONLY)

  # Printing is built on the widgets too. A header that Qt GUI also ships (qaction.h) is a widget one
  # only when named with its module.
  set(qt ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_HEADERS})
  file(GLOB modules LIST_DIRECTORIES true RELATIVE ${qt} ${qt}/Qt*Widgets ${qt}/QtPrintSupport)
  set(entetes "")
  foreach(m IN LISTS modules)
    file(GLOB e LIST_DIRECTORIES false RELATIVE ${qt}/${m} ${qt}/${m}/*)
    list(APPEND entetes ${e})
  endforeach()
  foreach(m QtCore QtGui QtNetwork QtConcurrent)
    file(GLOB e LIST_DIRECTORIES false RELATIVE ${qt}/${m} ${qt}/${m}/*)
    if(e)
      list(REMOVE_ITEM entetes ${e})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES entetes)
  if(NOT entetes)
    message(FATAL_ERROR "Aucun en-tête de widgets sous ${qt} : la règle des couches n'aurait rien à refuser")
  endif()
  file(CONFIGURE OUTPUT ${widgets}
       CONTENT "set(couches_modules_widgets \"${modules}\")\nset(couches_entetes_widgets \"${entetes}\")\n" @ONLY)
endfunction()

set(regles_domaines ${CMAKE_BINARY_DIR}/regles/domaines.cmake)
set(regles_widgets ${CMAKE_BINARY_DIR}/regles/widgets.cmake)
meruva_regles_couches(${regles_domaines} ${regles_widgets})

# Layers: core holds no widget, a domain includes only what it uses, declared in that order.
meruva_regle(couches Couches -DDOMAINES=${regles_domaines} -DWIDGETS=${regles_widgets})
# A service holds no widget either, by the same list of headers.
meruva_regle(services Services -DWIDGETS=${regles_widgets})
# No include circle.
meruva_regle(cercles Cercles)
# No shop folder includes a sector, no sector another.
meruva_regle(secteurs Secteurs)
# No co_await inside &&, || or ?:, no loop over an awaited result (GCC 12 miscompiles them).
meruva_regle(co_await CoAwait)
# No QLatin1String of a literal beyond ASCII.
meruva_regle(latin1 Latin1)
# No name ending with its own file's initials.
meruva_regle(sigles Sigles)
# Date formats from core/formats_date.h only.
meruva_regle(dates Dates)
# The firm's rate read in core/taux_change.h only.
meruva_regle(taux Taux)
# The receipt's keys written by core/transmission_recu.cpp only.
meruva_regle(remise_recu RemiseRecu)
# One writer of a closed sale's rows.
meruva_regle(ecrivain_vente EcrivainVente)
# No sum of several currencies in the sectors.
meruva_regle(sommes_devises SommesDevises)
# Amounts shown through montants, never joined to their currency by hand.
meruva_regle(nombre_montant NombreMontant)
# Typed amounts through the number reader.
meruva_regle(lecture_montant LectureMontant)
# No table or index made outside the schema steps.
meruva_regle(schema Schema)
# Writes reach the push from the write layer alone.
meruva_regle(avis_ecriture AvisEcriture)
# A refusal of the firm's rows (done once, in a period, beyond a ceiling) goes through its declaration.
meruva_regle(refus_declares RefusDeclares)
# A sector compared with a sector's name through core/termes_secteur.h only.
meruva_regle(comparaison_secteur ComparaisonSecteur)
