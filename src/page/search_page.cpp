#include "page/search_page.h"

#include <vector>

#include "page/board_frame.h"
#include "page/feeds.h"
#include "page/html.h"
#include "page/search_words.h"

namespace travex {

namespace {

// A query with * or ? is a file name, matched as the board matches one: the parts before and
// after the last dot apart, ignoring case, ? one character, * the rest of its part (what follows
// it there is passed over, and the status says so); a pattern without a dot is PATTERN.* and a
// name without one has an empty extension. Any other query is
// words, each of which must begin a word of the file's name or description, or be a part of its
// name (the index holds the parts of three characters or more; one of two is looked for in the
// names themselves, inside a word of a key of ASCII, as one that begins a word is in the index).
// Only the pieces a query needs are loaded: the index keeps words and names in order, and its
// data gives the first of each piece, so a query loads the pieces that can hold what begins with
// its word, or with the characters of a name before its first wildcard (all of them when there
// are none), then the rows of the hits shown: those of the first two pieces at once, all when all
// are there. A name pattern is made into one expression, tested on each key. Many
// numbers are put in order through a map of one byte a number, faster than a sort. The files of a
// word or a pattern, and a piece's names, are kept for the next query that has them. The query
// lives in the address ("#q=..."), written once the page is idle, as writing it costs a frame;
// whatever comes from it or the index is set as text only. The hits of an area come in bodies of
// twenty rows, so that the first frame lays out only those on the screen.
constexpr const char* kScriptStart = R"JS(<script>(function(){
var d=JSON.parse(document.getElementById('search-data').textContent),fold=)JS";
constexpr const char* kScriptEnd = R"JS(;
var form=document.getElementById('search-form'),box=document.getElementById('search-q');
var said=document.getElementById('search-status'),out=document.getElementById('results');
if(!form||!box||!said||!out)return;
var got={},asked={},known={},lists={},run=0,hits=[],limit=100,note='';
window.travexPiece=function(p){var s=document.currentScript;if(s)got[s.getAttribute('src')]=p;};
function load(leaf){if(!asked[leaf])asked[leaf]=new Promise(function(ok,no){
var s=document.createElement('script');s.src=leaf;s.onload=function(){ok(got[leaf]);};
s.onerror=function(){no(new Error(leaf));};document.head.appendChild(s);});return asked[leaf];}
function range(list,lo){var hi=lo+'\uffff',r=[],j;for(j=0;j<list.length;j++)
if(list[j][0]<hi&&(j+1===list.length||list[j+1][0]>lo))r.push(list[j][1]);return r;}
function words(q){var w=[],c='';Array.from(q).forEach(function(x){var l=x.toLowerCase(),f;
if(l.length!==1)l=x;f=/[a-z0-9]/.test(l)?l:fold[l]!==undefined?fold[l]:
(l>='\u03b1'&&l<='\u03c9')||(l>='\u0430'&&l<='\u04ff')?l:null;
if(f===null){if(c)w.push(c);c='';}else c+=f;});if(c)w.push(c);return w;}
function steps(s,each){var r=new Int32Array(s.length),n=0,last=0,v=0,i,c;for(i=0;i<s.length;i++){
c=s.charCodeAt(i);if(c>=65&&c<=80)v=v*16+c-65;else{v=v*32+(c<=57?c-48:c-87);last=each?v:last+v;
r[n++]=last;v=0;}}return r.subarray(0,n);}
function ordered(r){var n=0,i,top=0,m;if(r.length<4096){r.sort();
for(i=0;i<r.length;i++)if(n===0||r[i]!==r[n-1])r[n++]=r[i];return r.subarray(0,n);}
for(i=0;i<r.length;i++)if(r[i]>top)top=r[i];m=new Uint8Array(top+1);
for(i=0;i<r.length;i++)m[r[i]]=1;for(i=0;i<=top;i++)if(m[i])r[n++]=i;return r.subarray(0,n);}
function union(a){if(a.length===1)return a[0];var t=0,o=0,r;a.forEach(function(x){t+=x.length;});
r=new Int32Array(t);a.forEach(function(x){r.set(x,o);o+=x.length;});return ordered(r);}
function both(a,b){var r=new Int32Array(Math.min(a.length,b.length)),n=0,i=0,j=0;
while(i<a.length&&j<b.length){if(a[i]<b[j])i++;else if(a[i]>b[j])j++;else{r[n++]=a[i];i++;j++;}}
return r.subarray(0,n);}
function kept(key,make){if(!lists[key]){if(Object.keys(lists).length>32)lists={};lists[key]=make();}
return lists[key];}
function byWords(w){
return Promise.all(w.map(function(x){return kept(x,function(){return ofWord(x);});})).then(function(l){
l=l.slice();l.sort(function(a,b){return a.length-b.length;});return l.reduce(both);});}
function ofWord(x){var leaves=range(d.words,x);
var list=Promise.all(leaves.map(load)).then(function(ps){var a=[];ps.forEach(function(p,j){
var lo=0,hi=p.length>>1,m,k;while(lo<hi){m=(lo+hi)>>1;if(p[2*m]<x)lo=m+1;else hi=m;}
for(k=lo;2*k<p.length&&p[2*k].lastIndexOf(x,0)===0;k++){var id=leaves[j]+' '+k;
a.push(known[id]||(known[id]=steps(p[2*k+1])));}});return a.length?union(a):new Int32Array(0);});
return Array.from(x).length!==2?list:Promise.all([list,inNames(x)]).then(union);}
function named(leaves,test){return Promise.all(leaves.map(load)).then(function(ps){var all=0,n=0,r;
var ts=ps.map(function(p,j){var t=known[leaves[j]];if(!t){var s=steps(p[1],true);
t=known[leaves[j]]={keys:s.length?p[0].split(' '):[],numbers:s};}all+=t.keys.length;return t;});
r=new Int32Array(all);ts.forEach(function(t){for(var i=0;i<t.keys.length;i++)
if(test(t.keys[i]))r[n++]=t.numbers[i];});return ordered(r.subarray(0,n));});}
function inside(k,x){for(var i=k.indexOf(x,1),c;i>0;i=k.indexOf(x,i+1)){c=k.charCodeAt(i-1);
if((c>=97&&c<=122)||(c>=48&&c<=57))return true;}return false;}
function inNames(x){return named(d.names.map(function(e){return e[1];}),function(k){
return /[^\0-\x7f]/.test(k)?words(k).some(function(n){return n.indexOf(x)>0;}):inside(k,x);});}
function part(p,any){var r='',i;for(i=0;i<p.length;i++){if(p[i]==='*')return r+any+'*';
r+=p[i]==='?'?any:p[i].replace(/[\\^$.*+?()[\]{}|\/-]/,'\\$&');}return r;}
function byName(q){var p=q.toLowerCase(),dot=p.lastIndexOf('.'),base=dot<0?p:p.slice(0,dot),
ext=dot<0?'*':p.slice(dot+1),fixed=/^[^*?\u0080-\uffff]*/.exec(base)[0],
re=new RegExp('^(?:'+part(base,'.')+'\\.'+part(ext,'[^.]')+(ext===''||ext[0]==='*'?
'|(?=[^.]*$)'+part(base,'.'):'')+')$','i');
return kept('\0'+p,function(){
return named(range(d.names,fixed),function(k){return re.test(k);});});}
function passed(q){var dot=q.lastIndexOf('.'),left=[];(dot<0?[q]:[q.slice(0,dot),q.slice(dot+1)]).forEach(function(x){
var s=x.indexOf('*');if(s>=0&&s+1<x.length)left.push(x.slice(s+1));});
return left.length?' * takes the rest of its part: '+left.join(' and ')+' after it '+(left.length>1?'are':'is')+' passed over.':'';}
function area(n){var lo=0,hi=d.areas.length-1;while(lo<hi){var m=(lo+hi+1)>>1;
if(d.areas[m].first<=n)lo=m;else hi=m-1;}return d.areas[lo];}
function el(tag,text,cls){var e=document.createElement(tag);if(text!==undefined)e.textContent=text;
if(cls)e.className=cls;return e;}
function vh(text){var s=el('span',text);s.className='vh';return s;}
function leafOf(n){var a=area(n);return a.pieces[Math.floor((n-a.first)/d.per)];}
function show(token,from){var top=hits.slice(0,limit),need=[],seen={};top.forEach(function(n){
var leaf=leafOf(n);if(!seen[leaf]){seen[leaf]=1;need.push(leaf);}});
var first=need.slice(0,2);return Promise.all(first.map(load)).then(function(){if(token!==run)return;
if(need.length>first.length){var n=0;while(n<top.length&&got[leafOf(top[n])])n++;draw(top.slice(0,n),token,false);}
return Promise.all(need.map(load));}).then(function(){if(token===run)draw(top,token,true,from);});}
function draw(top,token,all,from){out.textContent='';
var at=null,table=null,body=null,rows=0,shown=0,next=null;top.forEach(function(n){var a=area(n),k=(n-a.first)%d.per,
f=got[leafOf(n)].map(function(c){return c[k];});
if(a!==at){at=a;var h=el('h2'),l=el('a',a.name);l.href=a.page;h.appendChild(l);
var c=el('caption','Files found in '+a.name),hr=el('tr');table=el('table',undefined,'files');
['File','Date','Size','Downloads','Listed','Description'].forEach(function(x,i){
var th=el('th',x,['f','t','n','n','t',''][i]);th.scope='col';hr.appendChild(th);});
var head=el('thead');head.appendChild(hr);body=el('tbody');rows=0;table.append(c,head,body);out.append(h,table);}
else if(rows===20){body=el('tbody');rows=0;table.appendChild(body);}rows++;
var r=el('tr'),name=el('td',undefined,'f'),link,to=f[1]===0?a.base+f[0].toLowerCase():f[1]===1?a.base+f[0]:f[1];
if(to===null)name.appendChild(el('span',f[0],'missing'));
else{link=el('a',f[0]);link.href=to;name.appendChild(link);}
if(shown++===from)next=link||null;
var date=el('td',undefined,'t');if(f[2]!==null){var iso=new Date(f[2]*864e5).toISOString().slice(0,10),
tm=el('time',iso);tm.dateTime=iso;date.appendChild(tm);}
var cell=el('td',undefined,'t'),row=el('a','in its list');
row.href=a.page+'#'+encodeURIComponent(f[6]===0?'file-'+f[0].toUpperCase():f[6]);
row.appendChild(vh(' '+f[0]));cell.appendChild(row);
r.append(name,date,f[1]===null?el('td','missing','n missing'):el('td',f[3],'n'),
el('td',f[4]<0?'':String(f[4]),'n'),cell,el('td',f[5],'d'));body.appendChild(r);if(shown===from+1&&!next)next=row;});
if(!all)return;said.textContent=hits.length===0?'No file matches.':(hits.length===1?'1 file found':hits.length+' files found')+
(hits.length>top.length?', the first '+top.length+' shown.':'.')+note;
if(hits.length>top.length){var more=el('button','Show 100 more');more.type='button';
more.addEventListener('click',function(){var from=limit;limit+=100;show(token,from);});out.appendChild(more);}
if(next)next.focus();}
function ask(q){var token=++run;limit=100;box.value=q;out.textContent='';
if(q.trim()===''){said.textContent='';return;}
var w=/[*?]/.test(q)?null:words(q);note=w===null?passed(q.trim()):'';
if(w!==null&&w.length===0){said.textContent='No file matches.';return;}
said.textContent='Searching...';
(w===null?byName(q.trim()):byWords(w)).then(function(list){if(token!==run)return;hits=list;return show(token);},
function(){if(token===run)said.textContent='The search index could not be loaded.';});}
function from(){var p=new URLSearchParams(location.hash.slice(1));return p.get('q');}
function later(f){if(window.requestIdleCallback)requestIdleCallback(f,{timeout:1000});else setTimeout(f,50);}
form.addEventListener('submit',function(e){e.preventDefault();var p=new URLSearchParams();p.set('q',box.value);
ask(box.value);later(function(){history.replaceState(null,'','#'+p.toString());});});
window.addEventListener('hashchange',function(){ask(from()||'');});
var q=new URLSearchParams(location.search).get('q');
if(q!==null){var p=new URLSearchParams();p.set('q',q);history.replaceState(null,'',location.pathname+'#'+p.toString());}
ask(from()||'');
})();</script>)JS";

}  // namespace

const std::string& search_script() {
    static const std::string script = kScriptStart + latin_fold_table() + kScriptEnd;
    return script;
}

void append_search_page(Text& out, const ListSources& sources, const SearchIndex& index) {
    BoardSummary summary;
    summary.title = "Search";
    summary.code_page = sources.code_page;
    summary.board_name = sources.board_name;
    summary.index_link = sources.index_link;
    summary.new_link = sources.new_link;
    if (!sources.new_link.empty()) summary.feed = kBoardFeed;
    summary.all_link = kAllFilesPage;
    summary.files = static_cast<long>(sources.files.rows.size());
    for (const ListedFiles::Row& row : sources.files.rows) {
        if (!row.missing && row.bytes > 0) summary.bytes += row.bytes;
    }
    std::vector<bool> indexed(sources.areas.size());
    for (std::size_t i = 0; i < indexed.size(); ++i) indexed[i] = sources.areas[i].stale.empty();
    summary.updated = updated_of(sources, indexed);
    append_board_head(out, summary, files_text(summary.files) + " to search", sources.head);
    put_line(out, "<form class=\"search\" id=\"search-form\" role=\"search\" action=\"" +
                      Text(kSearchPage) +
                      "\"><label for=\"search-q\">Words, or a file name with * and ?</label> "
                      "<input type=\"search\" id=\"search-q\" name=\"q\"> <button "
                      "type=\"submit\">Search</button></form>");
    put_line(out, "<p id=\"search-status\" role=\"status\"></p>");
    put_line(out, "<noscript><p>The search needs JavaScript. Every file is listed on <a href=\"" +
                      Text(kAllFilesPage) + "\">All files</a>.</p></noscript>");
    if (const Text missing = failed_areas(sources); !missing.empty()) {
        put_line(out, "<p class=\"missing\">Not in the results: the files of area " + missing +
                          ", which could not be read this time.</p>");
    }
    put_line(out, "<div id=\"results\"></div>");
    put_line(out,
             "<script type=\"application/json\" id=\"search-data\">" + index.data + "</script>");
    put_line(out, search_script());
    append_board_end(out, summary, false, false, sources.foot);
}

}  // namespace travex
